// Windows opens names without regard to letter case: there is no other case to look for.
#include <windows.h>
#include "path_split.h"
#include "plain_name.h"
#include "wide_text.h"

bool plain_name_in_other_case(const char*, char*, size_t) { return false; }

bool plain_is_folder(const char* path) {
  wchar_t wide[PATH_TEXT_SIZE];
  if (cp932_to_wide(path, wide, PATH_TEXT_SIZE, WIDE_NAME) < 0) return false;
  DWORD attributes = GetFileAttributesW(wide);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void plain_case_twins(const char*, void (*)(const char*, const char*, const char*)) {}
