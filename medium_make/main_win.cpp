// Entry of the Windows build: the arguments arrive as UTF-16 and go on as UTF-8, which the
// file operations turn back into UTF-16, so any path works.
#include <windows.h>
#include <cstdio>
#include "console_text.h"
#include "medium_make_run.h"

int wmain(int argc, wchar_t** argv) {
  char** args = console_utf8_arguments(argc, argv);
  return args ? medium_make_run(argc, args, stdout, stderr) : MAKE_EXIT_USAGE;
}
