// What the medium must do: the old and the new game folder compared (names without regard to
// case, content by size and content hash), turned into the copy pairs, the deletions and the
// program's pair the update description can hold, with every reason why it cannot.
#pragma once
#include <cstdint>
#include "game_trees.h"
#include "update_steps.h"

enum {
  PLAN_COPY_MAX = 10,          // COPYPAK and COPY1 to COPY9
  PLAN_DELETE_MAX = DELETE_KEYS,
  PLAN_LINE_MAX = 78,          // bytes of a description line: with its line feed, one read
  PLAN_VALUE_SIZE = 300
};

// The folder on the medium that holds the copy sources, by their names in the game folder.
extern const char PLAN_SOURCE_FOLDER[];  // "FILES"

enum PlanChange { PLAN_NEW, PLAN_CHANGED, PLAN_DELETED };

struct PlannedFile {
  PlanChange change;
  int index;                     // in the new folder's tree for a copy, the old one's for a deletion
  char key[24];                  // COPYPAK_F, COPY1_F .. COPY9_F, COPYEXE_F_NP, DELETE_1 ..
  char target_key[24];           // a copy's target key
  char source[PLAN_VALUE_SIZE + 8];  // a copy's source value: FILES\ and the name ("|" for a space)
  char target[PLAN_VALUE_SIZE];  // the name in the game folder as the description writes it
};

struct MakePlan {
  PlannedFile copy[PLAN_COPY_MAX + 1];  // in name order; the program's pair last
  int copies;
  int program;                          // the program's pair in copy[], or -1
  PlannedFile deletion[PLAN_DELETE_MAX];
  int deletions;
  int new_files, changed_files, deleted_files, unchanged_files;
  uint64_t copy_bytes;                  // the sources' bytes
};

// The scanned entry a planned file stands for: in the new folder for a copy, the old one for a
// deletion.
const GameEntry* planned_entry(const PlannedFile* file);

// Compares TREE_OLD with TREE_NEW. `program` names the game's program (cp932, a path below the
// folder) or is null: then the one changed ".exe", when exactly one changed, is the program.
// Returns 0 with `plan` filled when the update description can do it all; -1 when not, after
// an error note (make_notes.h) for each reason.
int plan_medium(const char* program, MakePlan* plan);

// `name` as a value of the update description in `out` (PLAN_VALUE_SIZE): a space becomes "|".
// 0; -1 when the updater cannot read it back (a "|" byte, a control byte, "NULL").
int env_value_of(const char* name, char* out);
