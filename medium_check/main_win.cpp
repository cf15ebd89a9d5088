// Entry of the Windows build: the arguments arrive as UTF-16; the folder is entered in that
// form (so a path cp932 cannot hold works too) and the arguments go on as UTF-8 for showing.
#include <windows.h>
#include <cstdio>
#include "console_text.h"
#include "medium_check_run.h"

static wchar_t** g_wide_argv;

static int enter_folder(int index) { return SetCurrentDirectoryW(g_wide_argv[index]) ? 0 : -1; }

int wmain(int argc, wchar_t** argv) {
  g_wide_argv = argv;
  char** args = console_utf8_arguments(argc, argv);
  return args ? medium_check_run(argc, args, enter_folder, stdout, stderr) : MEDIUM_EXIT_USAGE;
}
