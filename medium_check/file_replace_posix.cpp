// POSIX: rename() replaces its target in one step.
#include <cstdio>
#include "file_replace.h"
#include "path_split.h"

// When either name cannot be turned into its native path, -1 comes back before anything on disk is
// touched, so both files stay as they are.
int replace_named_file(const char* from, const char* to) {
  char native_from[4096], native_to[4096];
  if (posix_path(from, native_from, sizeof native_from) != 0 ||
      posix_path(to, native_to, sizeof native_to) != 0)
    return -1;
  // rename's own failure, with errno set by it, is folded into the same -1.
  return rename(native_from, native_to) == 0 ? 0 : -1;
}

void remove_named_file(const char* name) {
  char native[4096];
  if (posix_path(name, native, sizeof native) == 0) remove(native);
}
