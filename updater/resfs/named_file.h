// Opens a file named by Shift-JIS bytes, relative to the current directory, with "\" as the
// separator on every platform. Streams are always binary: text-mode conversions are left to
// the line reader (text_reader.h), so the same bytes give the same lines everywhere. A
// directory is never opened as a file.
#pragma once
#include <cstdint>
#include <cstdio>

// `mode` is a stdio mode ("rb", "rt", ...); a "t" in it is read as "b". Null on failure. On
// POSIX a relative name that is not there as it stands is looked for in another letter case,
// part by part, as Windows finds names (resolve_named_path).
FILE* open_named_file(const char* path, const char* mode);

#ifndef _WIN32
// `path` (cp932, relative, "\" separators) found part by part as it stands or else in another
// letter case: true with the POSIX path in `native` and the path as the disk spells it (cp932,
// "\" separators) in `spelled`; false when a part is found in no letter case.
bool resolve_named_path(const char* path, char* native, size_t native_size, char* spelled,
                        size_t spelled_size);
#endif

// The size in bytes of the file behind `stream` (64-bit on every platform); -1 on failure.
int64_t named_file_size(FILE* stream);
