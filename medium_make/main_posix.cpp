// Entry of the Linux build: arguments are UTF-8 bytes.
#include <cstdio>
#include "medium_make_run.h"

int main(int argc, char** argv) { return medium_make_run(argc, argv, stdout, stderr); }
