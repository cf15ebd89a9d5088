// The proof of a medium just made: medium-check's checks on it, then the dry run of the
// update on the old folder's table, whose predicted state must equal the new folder (names
// without regard to case, sizes, content hashes).
#pragma once
#include <cstdio>
#include "dry_run.h"

struct ProveResult {
  int check_errors, check_warnings;  // medium-check's findings
  DryEnd end;                        // the dry run's end
  int differences;                   // entries where the prediction and the new folder differ
  int stays;                         // folders of the old folder the update leaves (warnings)
  int files, folders;                // of the new folder
};

// Proves the medium in the current folder; `folder_units` is the old folder's path length as
// the updater would hold it. Writes the findings, the dry run's report and the differences to
// `report` (UTF-8; null for none). 0 when the medium is clean and turns the old folder into the
// new one; 1 with errors; 2 with warnings only.
int prove_medium(int folder_units, FILE* report, ProveResult* result);
