// `medium-check --write-sums`: the sum list written in the medium's folder before its check.
#pragma once
#include <cstdio>

// The option's help, appended to the program's.
extern const char SUM_WRITE_HELP[];

// In the medium's folder: writes UPDATE.SUM for every copy source and prints its lines on
// `out`. 0 when the check is to follow (the list written, or nothing to list, said on `out`
// or `err`); the exit code 1 after naming on `err` each source that could not be read or
// what could not be written, nothing written then.
int write_sums_command(FILE* out, FILE* err);
