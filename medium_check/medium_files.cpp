// Checks of the medium's files through the updater's own lookup and table.
#include "medium_files.h"
#include <cstdio>
#include <cstring>
#include "env_check.h"
#include "env_table.h"
#include "findings.h"
#include "medium_source.h"
#include "medium_sums.h"
#include "named_file.h"
#include "path_split.h"
#include "plain_name.h"
#include "resource_lookup.h"
#include "resource_sources.h"
#include "sjis.h"
#include "update_steps.h"

enum { VALUE_SIZE = 256, LABEL_SIZE = 300 };

// A file that exists but cannot be opened for reading counts as missing; names use backslashes, as
// the updater writes them.
static bool plain_file_exists(const char* path) {
  FILE* file = open_named_file(path, "rb");
  if (!file) return false;
  fclose(file);
  return true;
}

// Called by plain_case_twins for each pair of names that differ only in letter case; `folder` is
// "" for the medium's top.
static void report_twins(const char* folder, const char* one, const char* other) {
  add_finding(FINDING_ERROR, "name-two-spellings", folder, 0,
              "\"%s\" and \"%s\" are one name to Windows: copied to a Windows disk or CD, one "
              "replaces the other; keep one",
              one, other);
}

// Checks names in two folders: the medium's top and UPDATE. If both PK.BAT and UPDATE.PAK exist,
// the archive is reported unused. An UPDATE\UPDATE.ENV without PK.BAT is only a warning when
// UPDATE.PAK still gives the update a source, and an error otherwise.
void check_source(void) {
  plain_case_twins("", report_twins);
  plain_case_twins("UPDATE", report_twins);
  static const char* const names[] = {"UPDATE.PAK", "UPDATE\\PK.BAT"};
  for (const char* name : names) {
    char other[LABEL_SIZE];
    if (plain_name_in_other_case(name, other, sizeof other)) {
      add_finding(FINDING_WARNING, "name-other-case", other, 0,
                  "the updater looks for %s: Windows finds it in another letter case, but a "
                  "tool that takes names byte for byte does not; write it as %s",
                  name, name);
    }
  }
  bool marker = plain_file_exists("UPDATE\\PK.BAT");
  bool archive = plain_file_exists("UPDATE.PAK");
  if (marker && archive) {
    add_finding(FINDING_WARNING, "archive-not-used", "UPDATE.PAK", 0,
                "not used: the folder UPDATE holds PK.BAT, so the updater reads UPDATE\\ instead");
  }
  if (!marker && plain_file_exists("UPDATE\\UPDATE.ENV")) {
    add_finding(archive ? FINDING_WARNING : FINDING_ERROR, "folder-not-used", "UPDATE\\UPDATE.ENV", 0,
                "not used: the folder UPDATE has no PK.BAT, so the updater does not read it%s",
                archive ? " (it reads UPDATE.PAK)" : "");
  }
}

// True when `name` holds a drive or folder part, split as the lookup splits the names it
// looks for (so never the member name it compares); `base` then points at the rest.
static bool folder_part(const char* name, const char** base) {
  // The prefix is the drive part plus the folder part: "DATA\UPDATE.ENV" gives base "UPDATE.ENV"
  // and true, and "UPDATE.ENV" gives false.
  PathParts parts;
  split_path(name, &parts);
  size_t prefix = strlen(parts.drive) + strlen(parts.dir);
  *base = name + prefix;
  return prefix != 0;
}

static bool is_updater_resource(const char* base) {
  static const char* const names[] = {"UPDATE.ENV", "UPDATE.BMP", "UPDATE.ITW"};
  for (const char* n : names) {
    // sjis_icompare matches the name in any letter case.
    if (sjis_icompare(base, n) == 0) return true;
  }
  return false;
}

// The name of member `index` of the registered PAK or AC directory.
static void member_name(const ResourceSlot* slot, uint32_t index, char* name, size_t size) {
  // A directory's name field may fill its whole width with no terminator, so strnlen bounds the
  // copy to the field's limit.
  if (slot->pak)
    snprintf(name, size, "%.*s", int(strnlen(slot->pak[index].name, PAK_NAME_LIMIT)),
             slot->pak[index].name);
  else
    snprintf(name, size, "%.*s", int(strnlen(slot->ac[index].name, AC_NAME_LIMIT)),
             slot->ac[index].name);
}

// The registered archive when it has a directory that can hold folder names (PAK or AC).
static const ResourceSlot* named_directory(void) {
  const ResourceSlot* slot = resource_slot(0);
  // Null when no archive is registered or its directory is of neither kind.
  return slot->archive_path[0] && (slot->pak || slot->ac) ? slot : nullptr;
}

// True when the registered archive holds a member named `wanted` without a folder part.
static bool archive_holds(const char* wanted) {
  const ResourceSlot* slot = named_directory();
  if (!slot) return false;
  // The last entry only ends the data, so a count of 0 or 1 gives no members.
  for (uint32_t i = 0; i + 1 < slot->count; ++i) {
    char name[AC_NAME_FIELD + 1];
    member_name(slot, i, name, sizeof name);
    if (sjis_icompare(name, wanted) == 0) return true;
  }
  return false;
}

// The program the player starts, and a plain UPDATE.ENV beside it, which the updater reads
// before the update source's own.
void check_medium_files(void) {
  if (!plain_file_exists("updater.exe")) {  // found in any letter case, as Windows finds it
    add_finding(FINDING_ERROR, "updater-missing", "", 0,
                "updater.exe is not on the medium: the player has nothing to start (copy the "
                "kit's updater.exe beside UPDATE.PAK)");
  }
  if (!plain_file_exists("UPDATE.ENV")) return;
  const char* hidden = nullptr;
  // With PK.BAT the folder is the source, so the archive is not looked at, even when the folder
  // has no UPDATE.ENV.
  if (plain_file_exists("UPDATE\\PK.BAT"))
    hidden = plain_file_exists("UPDATE\\UPDATE.ENV") ? "UPDATE\\UPDATE.ENV" : nullptr;
  else if (archive_holds("UPDATE.ENV"))
    hidden = "UPDATE.PAK[UPDATE.ENV]";
  if (hidden) {
    add_finding(FINDING_WARNING, "env-beside-hides-source", "UPDATE.ENV", 0,
                "the updater reads this UPDATE.ENV beside it and never %s: plain files come "
                "before the update source; remove the one you did not mean",
                hidden);
  }
}

// A damaged UPDATE.PAK said as such, before the members it hides are reported missing.
static void check_archive_damage(void) {
  const ResourceSlot* slot = resource_slot(0);
  if (!slot->archive_path[0]) return;
  int64_t needed = 0;
  // archive_damage fills `needed` with the bytes its reading of the directory calls for; the
  // file's real size comes from the slot.
  ArchiveDamage damage = archive_damage(slot, &needed);
  if (damage == ARCHIVE_UNKNOWN)
    add_finding(FINDING_ERROR, "archive-unknown-format", slot->archive_path, 0,
                "the archive is damaged: not an archive of a known format (read as one, its "
                "directory would need %lld bytes, the file has %lld); the updater finds nothing "
                "in it; pack it again",
                (long long)needed, (long long)slot->archive_size);
  else if (damage == ARCHIVE_CUT)
    add_finding(FINDING_ERROR, "archive-cut", slot->archive_path, 0,
                "the archive is damaged: cut at byte %lld (its directory and data need %lld "
                "bytes); members past the cut are missing or short; copy or pack it again",
                (long long)slot->archive_size, (long long)needed);
}

// Damage is reported first. A member whose name has a folder part is never found by the updater:
// this is an error for UPDATE.ENV, UPDATE.BMP or UPDATE.ITW, and a warning for any other member.
void check_archive_members(void) {
  check_archive_damage();
  const ResourceSlot* slot = named_directory();
  if (!slot) return;
  for (uint32_t i = 0; i + 1 < slot->count; ++i) {  // the last entry only ends the data
    char name[AC_NAME_FIELD + 1];
    member_name(slot, i, name, sizeof name);
    const char* base = name;
    if (!folder_part(name, &base)) continue;
    bool own = is_updater_resource(base);
    add_finding(own ? FINDING_ERROR : FINDING_WARNING, "member-under-folder", slot->archive_path, 0,
                "member \"%s\" is stored under a folder name: the updater looks members up by "
                "name and extension only and never finds it%s",
                name, own ? "; pack it without the folder" : "");
  }
}

// True when a member stored under a folder has `wanted` as the rest of its name, in any letter
// case.
bool archive_holds_under_folder(const char* wanted) {
  const ResourceSlot* slot = named_directory();
  if (!slot) return false;
  for (uint32_t i = 0; i + 1 < slot->count; ++i) {
    char name[AC_NAME_FIELD + 1];
    member_name(slot, i, name, sizeof name);
    const char* base = name;
    if (folder_part(name, &base) && sjis_icompare(base, wanted) == 0) return true;
  }
  return false;
}

// The value the updater gets for `key` (env_string), false when the key is absent.
static bool value_of(const char* key, char* value) { return env_string(key, value) == 0; }

static void check_one_pair(const char* from_key, const char* to_key) {
  char from[VALUE_SIZE], to[VALUE_SIZE];
  bool has_from = value_of(from_key, from), has_to = value_of(to_key, to);
  // Both keys, or neither, are fine. When only one is present, the finding points at that one's
  // line.
  if (has_from == has_to) return;
  const char* present = has_from ? from_key : to_key;
  add_finding(FINDING_ERROR, "pair-half", env_label(), env_key_line(present),
              "%s without %s: the updater skips the pair without a word", present,
              has_from ? to_key : from_key);
}

static void check_deletion_name(const char* flag_key, const char* name_key, const char* deleted) {
  char name[VALUE_SIZE];
  bool has_name = value_of(name_key, name);
  int flag = env_int0(flag_key);
  // A NULL name is an error when the flag is nonzero, because files named NULL would be deleted;
  // with the flag 0 it is a warning.
  if (has_name && is_null_value(name)) {
    add_finding(flag ? FINDING_ERROR : FINDING_WARNING, "null-save-name", env_label(), env_key_line(name_key),
                "%s NULL does not mean \"nothing\" here: %s", name_key,
                flag ? deleted : "with a nonzero flag the updater would delete files named NULL");
  }
  // A nonzero flag with no name key is only a warning, since nothing is deleted.
  if (flag && !has_name) {
    add_finding(FINDING_WARNING, "delete-flag-without-name", env_label(), env_key_line(flag_key),
                "%s is %d but there is no %s: nothing is deleted for it", flag_key, flag, name_key);
  }
}

void check_pairs(void) {
  for (const auto& pair : update_copy_keys) check_one_pair(pair[0], pair[1]);
  check_deletion_name("DELCONFIG", "CONFIGNAME", "the updater deletes NULL.SAV");
  check_deletion_name("DELSAVE", "SAVENAME", "the updater deletes NULL00.SAV to NULL10.SAV");
}

// The copy's source, a plain file beside the updater. With a sum list the updater finds a
// missing source in its check before the first copy, and stops there.
static void check_copy_source(const char* from_key, const char* from, bool sum_list) {
  // The checks run in order, and the first that fires ends them: a full path, then a name found
  // only in another letter case, then a file that exists (fine), then a folder, then a missing
  // file.
  int line = env_key_line(from_key);
  PlaceFault place = place_fault(from);
  if (place == PLACE_ABSOLUTE || place == PLACE_DRIVE) {
    add_finding(FINDING_WARNING, "source-full-path", env_label(), line,
                "%s \"%s\" is a full path: the updater copies from there on the player's machine, "
                "not from the medium",
                from_key, from);
    return;
  }
  char other[LABEL_SIZE];
  if (plain_name_in_other_case(from, other, sizeof other)) {
    add_finding(FINDING_WARNING, "source-other-case", env_label(), line,
                "%s \"%s\" is on the medium only as \"%s\" (another letter case): Windows copies "
                "it, but a tool that takes names byte for byte does not find it",
                from_key, from, other);
    return;
  }
  if (plain_file_exists(from)) return;
  if (plain_is_folder(from)) {
    add_finding(FINDING_ERROR, "source-is-folder", env_label(), line,
                "%s \"%s\" is a folder on the medium, not a file: %s", from_key, from,
                sum_list ? "the updater's check against UPDATE.SUM stops the update before any change"
                         : "the copy fails and the update ends as failed");
    return;
  }
  char where[LABEL_SIZE];
  // The file counts as packed when the lookup finds it under a label other than its plain name,
  // that is through the update source, which copies never read.
  bool packed = resource_label(from, where, sizeof where) && strcmp(where, from) != 0;
  char outcome[LABEL_SIZE + 100];
  if (sum_list)
    snprintf(outcome, sizeof outcome,
             "the updater's check against UPDATE.SUM stops the update before any change "
             "(\"ファイル[ %s ]が見つからないか、壊れています。\")", from);
  else
    snprintf(outcome, sizeof outcome,
             "the copy fails (\"ファイル[ %s ]のコピーに失敗しました\") and the update ends as failed",
             from);
  add_finding(FINDING_ERROR, "source-missing", env_label(), line,
              "%s \"%s\" is not on the medium: %s%s%s%s", from_key, from, outcome,
              packed ? "; it is in " : "", packed ? where : "",
              packed ? ", but copies read plain files beside the updater" : "");
}

// The key whose value names the step's file in the game folder: a copy's target key, else
// the step's own key.
static const char* name_key(const UpdateStep* step) {
  // Each copy step is keyed by its source key; the paired target key holds the name checked here.
  if (step->kind == STEP_COPY)
    for (const auto& pair : update_copy_keys)
      if (strcmp(pair[0], step->key) == 0) return pair[1];
  return step->key;
}

// A name the updater refuses before it touches anything (target_fault), and one that is not
// inside the game folder: targets and deletions are named relative to it.
static void check_target_name(const UpdateStep* step) {
  const char* key = name_key(step);
  PlaceFault place = place_fault(step->target);
  // A place other than PLACE_ABSOLUTE or PLACE_DRIVE falls through to the absolute-path wording.
  // An absolute place with a separator as its second character, as in "\\server\share", is worded
  // as a network share.
  if (place != PLACE_INSIDE) {
    const char* how = place == PLACE_CLIMBS ? "climbs out of the game folder with \"..\""
                      : place == PLACE_DRIVE ? "names a drive"
                      : step->target[1] == '\\' || step->target[1] == '/' ? "names a network share"
                                                                        : "is an absolute path";
    add_finding(FINDING_ERROR, "target-outside", env_label(), env_key_line(key),
                "%s \"%s\" %s: targets and deletions are named relative to the game folder, and "
                "an update must not %s anything outside it",
                key, step->target, how, step->kind == STEP_COPY ? "write" : "delete");
    return;
  }
  TargetFault fault = target_fault(step->target);
  // Only TARGET_WRITABLE passes; every other fault is an error, worded for a copy or a deletion.
  if (fault == TARGET_WRITABLE) return;
  add_finding(FINDING_ERROR, "target-unwritable", env_label(), env_key_line(key),
              "%s \"%s\" is not a file the updater can %s: %s; %s", key, step->target,
              step->kind == STEP_COPY ? "write" : "delete", target_fault_text(fault),
              step->kind == STEP_COPY ? "the pair fails and the update ends as failed"
                                      : "nothing is deleted");
}

void check_plain_files(void) {
  // The copies the updater makes: both keys present, neither value "NULL".
  UpdateSteps steps;
  list_update_steps(&steps);
  if (!steps.count) {
    add_finding(FINDING_WARNING, "nothing-to-do", env_label(), 0,
                "the update copies nothing and deletes nothing: the player is told it succeeded "
                "and nothing changes");
  }
  // Whether the medium has a sum list decides which failure a missing source leads to.
  bool sum_list = medium_has_sum_list();
  for (int i = 0; i < steps.count; ++i) {
    if (steps.step[i].kind == STEP_COPY)
      check_copy_source(steps.step[i].key, steps.step[i].source, sum_list);
    // The eleven save files of one SAVENAME share their fault: said once.
    if (i == 0 || strcmp(steps.step[i - 1].key, steps.step[i].key) != 0)
      check_target_name(&steps.step[i]);
  }

  // Holds the default name; value_of overwrites it when README is present.
  char readme[VALUE_SIZE] = "ReadMe.txt";
  bool named = value_of("README", readme);
  char other[LABEL_SIZE];
  // A name found in another letter case is checked first, then a folder, then absence. The finding
  // points at README's line only when the key is present.
  if (plain_name_in_other_case(readme, other, sizeof other)) {
    add_finding(FINDING_WARNING, "readme-other-case", named ? env_label() : "", named ? env_key_line("README") : 0,
                "the read-me \"%s\" is on the medium only as \"%s\" (another letter case): "
                "Windows opens it, but a tool that takes names byte for byte does not find it",
                readme, other);
  } else if (!plain_file_exists(readme) && plain_is_folder(readme)) {
    add_finding(FINDING_ERROR, "readme-is-folder", named ? env_label() : "", named ? env_key_line("README") : 0,
                "the read-me \"%s\" is a folder on the medium, not a file: the player gets the "
                "shell's error box before the confirmation",
                readme);
  } else if (!plain_file_exists(readme)) {
    add_finding(FINDING_ERROR, "readme-missing", named ? env_label() : "", named ? env_key_line("README") : 0,
                "the read-me \"%s\"%s is not on the medium: the player gets the shell's error "
                "box before the confirmation",
                readme, named ? "" : " (no README key, so the default)");
  }
}

void check_splash_files(void) {
  // Each splash file must be found through the lookup somewhere on the medium; a name it finds
  // nowhere is an error, since Cancel on the retry box ends the updater.
  static const char* const names[] = {"update.itw", "update.bmp"};
  for (const char* name : names) {
    char label[LABEL_SIZE];
    if (resource_label(name, label, sizeof label)) continue;
    add_finding(
        FINDING_ERROR, "resource-missing", "", 0,
        "%s is found nowhere: the player gets \"ファイル[%s]が開けません\\nリトライしますか？\" "
        "and Cancel ends the updater with -1",
        name, name);
  }
}
