// Writing the medium's files into a folder of its own: the copy sources under FILES at the
// names the pairs give, UPDATE.PAK packed by the pack tool's own code (UPDATE.ENV, the sum
// list UPDATE.SUM, update.bmp and update.itw when given), updater.exe and the read-me.
#pragma once
#include <cstddef>
#include "make_plan.h"

struct LayoutInput {
  const char* folder;    // the medium's folder (UTF-8), which exists and is empty
  const char* new_game;  // the new game folder (UTF-8)
  const MakePlan* plan;
  const char* env;       // UPDATE.ENV's text (cp932, CR LF)
  size_t env_length;
  const char* splash;    // update.bmp's file, or null
  const char* itw;       // update.itw's file, or null
  const char* updater;   // updater.exe's file
  const char* readme;    // the read-me's file, or null
  const char* readme_name;  // its name on the medium (UTF-8)
};

// Writes the medium and ends the progress phase "write" with its counts. 0 when it is whole;
// -1 after an error note (what could not be read or written); the folder may then hold part
// of it, and the caller removes it.
int lay_out_medium(const LayoutInput* input);
