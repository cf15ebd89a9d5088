// medium-make's progress on the error stream: a line per phase with its counts and bytes,
// and, on a terminal, a bar that follows the bytes while a phase runs.
#pragma once
#include <cstdint>
#include <cstdio>

// Where progress goes (null: nowhere) and whether to draw the bar.
void progress_to(FILE* stream, int bar);
// A phase starts: `what` ("scan NEW") and the bytes expected (0 when unknown: no bar).
void progress_start(const char* what, uint64_t total_bytes);
// `bytes` more are done (and one more file when `file` is 1).
void progress_add(uint64_t bytes, int file);
// The phase ends with its line: `what` and `summary` (UTF-8), after the bar is cleared.
void progress_end(const char* summary);
// Bytes as "12.3 MiB" (or "512 bytes") in `out` (32 bytes).
const char* progress_bytes(uint64_t bytes, char* out);
