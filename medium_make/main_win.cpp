// Entry of the Windows build: the arguments arrive as UTF-16 and go on as UTF-8, which the
// file operations turn back into UTF-16, so any path works.
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include "medium_make_run.h"

int wmain(int argc, wchar_t** argv) {
  char** args = static_cast<char**>(calloc(size_t(argc) + 1, sizeof(char*)));
  if (!args) return MAKE_EXIT_USAGE;
  for (int i = 0; i < argc; ++i) {
    int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    args[i] = static_cast<char*>(calloc(size_t(size > 0 ? size : 1), 1));
    if (!args[i]) return MAKE_EXIT_USAGE;
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, args[i], size, nullptr, nullptr);
  }
  return medium_make_run(argc, args, stdout, stderr);
}
