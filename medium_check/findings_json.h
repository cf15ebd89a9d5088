// The findings of the last check as a JSON array, for the console programs' --json reports.
#pragma once
#include <cstdio>

// Writes "[...]": per finding its file (null for the medium as a whole), line, severity, code
// and message, in UTF-8.
void write_findings_json(FILE* out);
