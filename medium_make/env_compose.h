// The medium's UPDATE.ENV: the preparer's own settings (BASE.ENV: titles, the installation
// record's names, README, DELCONFIG, SAVENAME and so on), then the copy pairs and deletions
// of the plan, in cp932 with CR LF.
#pragma once
#include <cstddef>
#include "make_plan.h"

enum { ENV_TEXT_MAX = 1 << 16 };  // bytes of BASE.ENV and of UPDATE.ENV

// Composes UPDATE.ENV in `out` (ENV_TEXT_MAX) from BASE.ENV's `base` (`length` bytes; null
// when there is none) and the plan. BASE.ENV may be cp932 or UTF-8 (taken as UTF-8 when it
// starts with the byte-order mark, or when it is valid UTF-8 with bytes beyond ASCII; then
// turned into cp932). Returns the text's length, or -1 after an error note:
// BASE.ENV names copy pairs or deletions of its own, holds a character cp932 cannot, or the
// whole does not fit.
long compose_env(const char* base, size_t length, const MakePlan* plan, char* out);

// The README value BASE.ENV gives (cp932, "|" turned into a space as the updater reads it) in
// `out` (256 bytes): 0 when it has one, -1 when not. `base` as for compose_env.
int base_env_readme(const char* base, size_t length, char* out);
