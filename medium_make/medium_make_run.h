// The `medium-make` program's command line, the same on Linux and Windows: the two game
// folders compared, the medium written beside its final place, proven, then put in place.
#pragma once
#include <cstdio>

enum {
  MAKE_EXIT_MADE = 0,      // the medium is made, clean, and turns the old folder into the new
  MAKE_EXIT_ERRORS = 1,    // no medium: the change does not fit, or the proof failed
  MAKE_EXIT_WARNINGS = 2,  // the medium is made, with warnings
  MAKE_EXIT_USAGE = 3      // bad command line, or a folder that cannot be used
};

// Runs the command line (arguments as UTF-8); the report goes to `out`, progress and
// command-line errors to `err`.
int medium_make_run(int argc, char** argv, FILE* out, FILE* err);
