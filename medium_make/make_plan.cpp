// Comparing the folders and fitting the change into the description's few pairs.
#include "make_plan.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "make_notes.h"
#include "sjis.h"

const char PLAN_SOURCE_FOLDER[] = "FILES";

static bool is_folder(const GameEntry* e) { return (e->attributes & GAME_FOLDER) != 0; }

int env_value_of(const char* name, char* out) {
  size_t n = strlen(name);
  if (n + 1 > PLAN_VALUE_SIZE) return -1;
  // Copies through the terminator. A space becomes "|", because the updater reads "|" back as a
  // space: "my save.dat" is written "my|save.dat". A real "|" or a control byte could not be told
  // apart, so it is refused.
  for (size_t i = 0; i <= n; i++) {
    unsigned char c = (unsigned char)name[i];
    if (c == '|' || (c < 0x20 && c != 0)) return -1;
    out[i] = c == ' ' ? '|' : char(c);
  }
  // The converted value is checked, so a name that reads back as the null value is refused.
  return is_null_value(out) ? -1 : 0;
}

const GameEntry* planned_entry(const PlannedFile* file) {
  return tree_entry(file->change == PLAN_DELETED ? TREE_OLD : TREE_NEW, file->index);
}

static bool ends_in_exe(const char* name) {
  size_t n = strlen(name);
  return n >= 4 && sjis_icompare(name + n - 4, ".exe") == 0;
}

// The change as a list for the too-large error: one line per file.
static void list_changes(char* out, size_t size, const PlannedFile* files, int count) {
  // Indexed by PlanChange, so the words follow PLAN_NEW, PLAN_CHANGED, PLAN_DELETED in that order.
  static const char* const words[] = {"new     ", "changed ", "deleted "};
  // Appends after whatever text `out` already holds; a line that snprintf had to cut ends the
  // list.
  size_t used = strlen(out);
  for (int i = 0; i < count && used + 1 < size; i++) {
    const PlannedFile* f = &files[i];
    int n = snprintf(out + used, size - used, "\n  %s%s", words[f->change], planned_entry(f)->shown);
    if (n < 0 || size_t(n) >= size - used) break;
    used += size_t(n);
  }
}

// Every file to copy or delete, before they are fitted into the keys.
static struct {
  // Each array holds at most one entry per scanned entry, hence GAME_ENTRY_MAX; compare_trees
  // empties both at its start.
  PlannedFile copy[GAME_ENTRY_MAX];
  int copies;
  PlannedFile deletion[GAME_ENTRY_MAX];
  int deletions;
} found;

static int compare_planned(const void* a, const void* b) {
  return game_shown_compare(planned_entry((const PlannedFile*)a)->shown,
                            planned_entry((const PlannedFile*)b)->shown);
}

// The first folder above the new file `e` that the old folder lacks, in `missing` (UTF-8);
// 1 when there is one.
static int missing_folder(const GameEntry* e, char* missing, size_t size) {
  char cp932[GAME_NAME_SIZE];
  snprintf(cp932, sizeof cp932, "%s", e->name);
  for (size_t i = 0; cp932[i]; i++) {
    // The trail byte of a Shift-JIS double-byte character can equal "\", so it is skipped and not
    // taken as a separator.
    if (is_sjis_lead_byte((unsigned char)cp932[i]) && cp932[i + 1]) {
      i++;
      continue;
    }
    if (cp932[i] != '\\') continue;
    // Cuts at each separator in turn, so "DATA\SE\a.wav" tests "DATA" and then "DATA\SE"; the
    // separator is put back before going on.
    cp932[i] = 0;
    int at = tree_find_name(TREE_OLD, cp932);
    if (at < 0 || !is_folder(tree_entry(TREE_OLD, at))) {
      int n = tree_find_name(TREE_NEW, cp932);
      // Reports the folder's UTF-8 name from the new tree, or "?" when that prefix is not there.
      snprintf(missing, size, "%s", n >= 0 ? tree_entry(TREE_NEW, n)->shown : "?");
      return 1;
    }
    cp932[i] = '\\';
  }
  return 0;
}

// True when some file of the new folder lies below the folder `e`.
static bool holds_files(const GameEntry* folder) {
  size_t n = strlen(folder->shown);
  for (int i = 0; i < tree_count(TREE_NEW); i++) {
    const GameEntry* e = tree_entry(TREE_NEW, i);
    // Requiring "\" right after the prefix keeps "DATA2\x" from counting as inside "DATA".
    if (!is_folder(e) && strncmp(e->shown, folder->shown, n) == 0 && e->shown[n] == '\\')
      return true;
  }
  return false;
}

static void compare_trees(MakePlan* plan) {
  found.copies = found.deletions = 0;
  for (int i = 0; i < tree_count(TREE_NEW); i++) {
    const GameEntry* e = tree_entry(TREE_NEW, i);
    int at = tree_find(TREE_OLD, e);
    const GameEntry* old = at >= 0 ? tree_entry(TREE_OLD, at) : nullptr;
    if (old && is_folder(old) != is_folder(e)) {
      add_note(NOTE_ERROR, "file-and-folder",
               "%s is a %s in the new folder and a %s in the old one: the updater neither "
               "deletes folders nor creates them",
               e->shown, is_folder(e) ? "folder" : "file", is_folder(old) ? "folder" : "file");
      continue;
    }
    if (is_folder(e)) {
      // A new folder that holds files gets no note of its own, because missing_folder below
      // reports each file in it instead.
      if (!old && !holds_files(e))
        add_note(NOTE_ERROR, "new-folder",
                 "the folder %s is new: the updater creates no folders", e->shown);
      continue;
    }
    // Same size and same content hash count as unchanged; anything else is copied.
    if (old && old->size == e->size && old->hash == e->hash) {
      plan->unchanged_files++;
      continue;
    }
    char missing[GAME_NAME_SIZE];
    // An empty cp932 name means the name could not be converted; write_values reports that, so the
    // folder check is skipped here.
    if (!old && e->name[0] && missing_folder(e, missing, sizeof missing)) {
      add_note(NOTE_ERROR, "new-folder",
               "%s is new in the folder %s, which the old folder lacks: the updater creates no "
               "folders, so it cannot copy the file",
               e->shown, missing);
      continue;
    }
    PlannedFile* f = &found.copy[found.copies++];
    memset(f, 0, sizeof *f);
    f->change = old ? PLAN_CHANGED : PLAN_NEW;
    f->index = i;
    if (old) plan->changed_files++;
    else plan->new_files++;
    plan->copy_bytes += e->size;
  }
  for (int i = 0; i < tree_count(TREE_OLD); i++) {
    const GameEntry* e = tree_entry(TREE_OLD, i);
    // A folder gone from the new tree only warns, while each file below it is also not found and
    // becomes a deletion of its own.
    if (tree_find(TREE_NEW, e) >= 0) continue;
    if (is_folder(e)) {
      add_note(NOTE_WARNING, "folder-stays",
               "the folder %s is not in the new folder: the updater deletes no folders, so it "
               "stays (its files are deleted)",
               e->shown);
      continue;
    }
    PlannedFile* f = &found.deletion[found.deletions++];
    memset(f, 0, sizeof *f);
    f->change = PLAN_DELETED;
    f->index = i;
    plan->deleted_files++;
  }
  // Both lists are sorted by shown name, which decides which file gets which key.
  qsort(found.copy, size_t(found.copies), sizeof found.copy[0], compare_planned);
  qsort(found.deletion, size_t(found.deletions), sizeof found.deletion[0], compare_planned);
}

// The copy that is the game's program: its index in found.copy, or -1.
static int find_program(const char* program) {
  if (program) {
    // A given program is looked for only among the copies; when it is not one, the notes below
    // tell whether it is missing or unchanged.
    for (int i = 0; i < found.copies; i++)
      if (sjis_icompare(tree_entry(TREE_NEW, found.copy[i].index)->name, program) == 0) return i;
    int at = tree_find_name(TREE_NEW, program);
    if (at < 0)
      add_note(NOTE_ERROR, "program-not-found",
               "--exe names a file the new folder does not have");
    else
      add_note(NOTE_WARNING, "program-unchanged",
               "the program %s is unchanged: the medium has no program pair",
               tree_entry(TREE_NEW, at)->shown);
    return -1;
  }
  int exe = -1, count = 0;
  for (int i = 0; i < found.copies; i++) {
    // Only changed files count, so a new .exe is never taken; with two or more changed .exe files
    // none is chosen and all get ordinary pairs.
    if (found.copy[i].change == PLAN_CHANGED &&
        ends_in_exe(tree_entry(TREE_NEW, found.copy[i].index)->shown)) {
      exe = i;
      count++;
    }
  }
  return count == 1 ? exe : -1;
}

// Fills the keys and values of one planned file; 0, or -1 after an error note.
static int write_values(PlannedFile* f, const char* key, const char* target_key) {
  const GameEntry* e = planned_entry(f);
  snprintf(f->key, sizeof f->key, "%s", key);
  snprintf(f->target_key, sizeof f->target_key, "%s", target_key);
  // Keys are filled before any check, so a failing file still carries the key it would have had.
  if (!e->name[0]) {
    add_note(NOTE_ERROR, "name-not-cp932",
             "%s: the name has a character Shift-JIS (code page 932) cannot hold, so the "
             "update description cannot name it",
             e->shown);
    return -1;
  }
  char value[PLAN_VALUE_SIZE];
  if (env_value_of(e->name, value) != 0) {
    add_note(NOTE_ERROR, "name-unwritable",
             "%s: the updater cannot read this name back from the update description (a "
             "\"|\" byte, which it reads as a space, a control character, or the name NULL)",
             e->shown);
    return -1;
  }
  snprintf(f->target, sizeof f->target, "%s", value);
  int rc = 0;
  const char* line_key = f->change == PLAN_DELETED ? key : target_key;
  // A copy is checked on its target line and a deletion on its own line: "DELETE_1 name" must fit
  // in 78 bytes.
  if (strlen(line_key) + 1 + strlen(value) > PLAN_LINE_MAX) {
    add_note(NOTE_ERROR, "name-too-long",
             "%s: the line \"%s %s\" is longer than %d bytes, and the updater reads lines of "
             "at most 79 bytes with their line feed",
             e->shown, line_key, e->shown, PLAN_LINE_MAX);
    rc = -1;
  }
  if (f->change == PLAN_DELETED) {
    size_t n = strlen(e->name);
    if (n >= 4 && sjis_icompare(e->name + n - 4, ".SAV") == 0)
      add_note(NOTE_WARNING, "deletes-save",
               "%s is deleted: it looks like a player's save or configuration file, which the "
               "old folder should not hold (make OLD_GAME from a clean installation)",
               e->shown);
    return rc;
  }
  snprintf(f->source, sizeof f->source, "%s\\%s", PLAN_SOURCE_FOLDER, value);
  // Checked only when the target line fit, so one name gives at most one too-long note. With
  // "COPY1_F" the name can take 78 - 7 - 1 - 6 = 64 bytes.
  if (rc == 0 && strlen(key) + 1 + strlen(f->source) > PLAN_LINE_MAX) {
    add_note(NOTE_ERROR, "name-too-long",
             "%s: the line \"%s %s\\%s\" is longer than %d bytes, and the updater reads lines "
             "of at most 79 bytes with their line feed",
             e->shown, key, PLAN_SOURCE_FOLDER, e->shown, PLAN_LINE_MAX);
    rc = -1;
  }
  return rc;
}

int plan_medium(const char* program, MakePlan* plan) {
  memset(plan, 0, sizeof *plan);
  plan->program = -1;
  // Only errors added by this call decide the result, since notes may already hold earlier ones.
  int errors_before = note_errors();
  compare_trees(plan);
  int exe = find_program(program);
  // The program's pair is counted apart from the ten ordinary pairs.
  int copies = found.copies - (exe >= 0 ? 1 : 0);
  // No change is reported only when nothing was refused, because files blocked by errors also
  // leave both lists empty.
  if (found.copies == 0 && found.deletions == 0 && note_errors() == errors_before) {
    add_note(NOTE_ERROR, "no-change",
             "the two folders hold the same files: there is nothing to update");
    return -1;
  }
  if (copies > PLAN_COPY_MAX || found.deletions > PLAN_DELETE_MAX) {
    static char text[NOTE_TEXT_SIZE];
    snprintf(text, sizeof text,
             "the change is too large for one update: %d files to copy (at most %d, and the "
             "program's pair) and %d to delete (at most %d)",
             copies, PLAN_COPY_MAX, found.deletions, PLAN_DELETE_MAX);
    // After the counts, every found file is listed, the program too, as far as the note's text
    // holds.
    list_changes(text, sizeof text, found.copy, found.copies);
    list_changes(text, sizeof text, found.deletion, found.deletions);
    add_note(NOTE_ERROR, "too-many-changes", "%s", text);
    return -1;
  }
  int pair = 0;
  for (int i = 0; i < found.copies; i++) {
    if (i == exe) continue;
    char key[24], target_key[24];
    // The first ordinary pair uses COPYPAK and the next ones COPY1 to COPY9. With three copies and
    // the program at index 1, index 0 gets COPYPAK, index 2 gets COPY1 and the program COPYEXE.
    if (pair == 0) {
      snprintf(key, sizeof key, "COPYPAK_F");
      snprintf(target_key, sizeof target_key, "COPYPAK_T");
    } else {
      snprintf(key, sizeof key, "COPY%d_F", pair);
      snprintf(target_key, sizeof target_key, "COPY%d_T", pair);
    }
    plan->copy[plan->copies] = found.copy[i];
    // Errors from write_values are counted in the notes, and the final comparison with
    // errors_before turns them into -1.
    write_values(&plan->copy[plan->copies++], key, target_key);
    pair++;
  }
  if (exe >= 0) {
    // The program's pair goes after every ordinary pair, and `program` records its index.
    plan->program = plan->copies;
    plan->copy[plan->copies] = found.copy[exe];
    write_values(&plan->copy[plan->copies++], "COPYEXE_F_NP", "COPYEXE_T");
  }
  for (int i = 0; i < found.deletions; i++) {
    char key[24];
    // Deletion keys count from 1: DELETE_1, DELETE_2 and so on.
    snprintf(key, sizeof key, "DELETE_%d", i + 1);
    plan->deletion[plan->deletions] = found.deletion[i];
    write_values(&plan->deletion[plan->deletions++], key, "");
  }
  return note_errors() == errors_before ? 0 : -1;
}
