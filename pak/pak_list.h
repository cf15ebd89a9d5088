// `pak list`: the format, then each member's name, size, offset and (ADPACK32) name CRC, as a
// table or as JSON for scripts.
#pragma once
#include <cstdio>

// Lists the open archive (pak_archive.h) to `out`; sizes that would be negative show as "?",
// members whose data pass the file's end are marked, and a cut archive says so once. A file
// that is no archive of a known format is not listed: 1, with the reason on `err`; else 0.
int pak_list_archive(FILE* out, FILE* err, bool json);
