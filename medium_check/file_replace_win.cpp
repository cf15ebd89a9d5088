// Windows: MoveFileExW replaces its target in one step (the names through UTF-16, whatever the
// ANSI code page is).
#include <windows.h>
#include "file_replace.h"
#include "path_split.h"
#include "wide_text.h"

int replace_named_file(const char* from, const char* to) {
  wchar_t wide_from[PATH_TEXT_SIZE], wide_to[PATH_TEXT_SIZE];
  if (cp932_to_wide(from, wide_from, PATH_TEXT_SIZE, WIDE_NAME) < 0 ||
      cp932_to_wide(to, wide_to, PATH_TEXT_SIZE, WIDE_NAME) < 0)
    return -1;
  return MoveFileExW(wide_from, wide_to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

void remove_named_file(const char* name) {
  wchar_t wide[PATH_TEXT_SIZE];
  if (cp932_to_wide(name, wide, PATH_TEXT_SIZE, WIDE_NAME) >= 0) DeleteFileW(wide);
}
