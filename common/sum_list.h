// The sum list UPDATE.SUM of an update medium: one line per copy source, its SHA-256 as 64
// hexadecimal digits, a space, its size in bytes, a space, and its name as the copy pair writes
// it (cp932, to the end of the line). Lines end with CR LF or LF; empty lines and lines that
// begin with "/" are comments.
#pragma once
#include <cstddef>
#include "sha256.h"

enum { SUM_LINE_SIZE = 400 };

// Looks `name` up in the list `text` (`length` bytes), without regard to letter case as the
// file system finds names. 0 with the digest and size when listed; -1 when not.
int sum_list_find(const char* text, size_t length, const char* name,
                  unsigned char digest[SHA256_BYTES], unsigned long long* size);

// Walks the list for the lines sum_list_find passes over: neither empty nor a comment, and not
// "DIGEST SIZE NAME" within SUM_LINE_SIZE bytes. Start with `*at` and `*line` 0; each call
// returns the number (1-based) of the next such line, with `*at` and `*line` past it, or 0 at
// the end of the list.
int sum_list_next_unreadable(const char* text, size_t length, size_t* at, int* line);

// The list's line for a file (CR LF at its end) in `out` (SUM_LINE_SIZE); its length, or -1
// when the name does not fit.
int sum_list_line(const unsigned char digest[SHA256_BYTES], unsigned long long size,
                  const char* name, char* out);
