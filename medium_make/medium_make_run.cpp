// `medium-make`'s command line and its phases: scan, compare, write, prove, put in place.
#include "medium_make_run.h"
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include "console_text.h"
#include "env_compose.h"
#include "findings_json.h"
#include "game_scan.h"
#include "make_disk.h"
#include "make_notes.h"
#include "make_plan.h"
#include "make_progress.h"
#include "medium_layout.h"
#include "medium_prove.h"

// Printed whole to `out` only when --help or -h is the sole argument. With other arguments beside
// it, "--help" counts as an unknown option.
static const char HELP[] =
    "usage: medium-make OLD_GAME NEW_GAME MEDIUM [--env BASE.ENV] [--readme FILE]\n"
    "                   [--splash BMP] [--itw FILE] [--updater EXE] [--exe NAME] [--force]\n"
    "                   [--json]\n"
    "\n"
    "Makes the update medium that turns the game folder OLD_GAME (the released game) into\n"
    "NEW_GAME, and proves it. Names are compared without regard to case, as Windows does, and\n"
    "contents by size and content hash: files new or changed in NEW_GAME become copy pairs\n"
    "(COPYPAK, COPY1 to COPY9), files NEW_GAME lacks become deletions (DELETE_1 to DELETE_9),\n"
    "and the game's program (--exe NAME, or the one changed .exe) takes the pair COPYEXE.\n"
    "A change that needs more pairs or deletions, a new file in a folder OLD_GAME lacks (the\n"
    "updater creates no folders), or a name the update description cannot hold is an error\n"
    "that names every such file, and nothing is written.\n"
    "\n"
    "MEDIUM gets: FILES\\ with the copy sources at the names the pairs give; UPDATE.PAK, packed\n"
    "with the pack tool's code, holding UPDATE.ENV (BASE.ENV's settings, which must have no\n"
    "pairs or deletions of their own, then the pairs; cp932, CR LF), the sum list UPDATE.SUM\n"
    "that the updater checks before it changes anything, and update.bmp (--splash) and\n"
    "update.itw (--itw), by default the files of those names beside BASE.ENV; updater.exe\n"
    "(--updater, else the one beside this program); the read-me (--readme) under BASE.ENV's\n"
    "README name, or ReadMe.txt (by default that file beside BASE.ENV).\n"
    "\n"
    "The medium is written beside MEDIUM first and proven there: medium-check's checks, then\n"
    "the update simulated on OLD_GAME, whose result must equal NEW_GAME by names, sizes and\n"
    "contents. Only then does it take MEDIUM's place. MEDIUM must be absent or empty; --force\n"
    "replaces a folder that holds a medium (updater.exe at its top). Progress goes to the\n"
    "error stream; --json writes the summary as one JSON document.\n"
    "\n"
    "Exit codes: 0 the medium is made, clean, and turns OLD_GAME into NEW_GAME; 1 errors, no\n"
    "medium; 2 the medium is made, with warnings; 3 bad command line or unusable folders.\n";

// Size of every path buffer here. The %.4000s precisions leave room after a full path for suffixes
// such as "/updater.exe" or "~replaced".
enum { PATH_SIZE = 4096 };

// Zeroed by take_options, so a null member means the option was not given. check_inputs and
// medium_make_run later fill splash, itw and readme with defaults found beside BASE.ENV.
static struct {
  const char* old_game;
  const char* new_game;
  const char* medium;
  const char* env;
  const char* readme;
  const char* splash;
  const char* itw;
  const char* updater;
  const char* exe;
  bool force, json;
} options;

// Returns MAKE_EXIT_USAGE so callers can return the call directly. scan_tree calls it only for the
// message and discards the code.
static int usage(FILE* err, const char* what, const char* arg) {
  console_write_utf8(err, "medium-make: ");
  console_write_utf8(err, what);
  console_write_utf8(err, arg);
  console_write_utf8(err, "\nusage: medium-make OLD_GAME NEW_GAME MEDIUM [options]; --help tells more\n");
  return MAKE_EXIT_USAGE;
}

// Options may stand before, between or after the three folders. A valued option takes the next
// argument even when it starts with '-': "--exe --force" gives --exe the value "--force". Returns
// 0, or MAKE_EXIT_USAGE after a message.
static int take_options(int argc, char** argv, FILE* err) {
  memset(&options, 0, sizeof options);
  const char* positional[3];
  int count = 0;
  struct {
    const char* name;
    const char** slot;
  } const valued[] = {{"--env", &options.env},       {"--readme", &options.readme},
                      {"--splash", &options.splash}, {"--itw", &options.itw},
                      {"--updater", &options.updater}, {"--exe", &options.exe}};
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (strcmp(arg, "--force") == 0) {
      options.force = true;
      continue;
    }
    if (strcmp(arg, "--json") == 0) {
      options.json = true;
      continue;
    }
    bool taken = false;
    for (const auto& v : valued) {
      if (strcmp(arg, v.name) != 0) continue;
      // The option is the last argument, so it has no value.
      if (i + 1 >= argc) return usage(err, "no value for ", arg);
      // This relies on the memset above: a slot that is already non-null was filled earlier in
      // this same command line.
      if (*v.slot) return usage(err, "an option stands twice: ", arg);
      *v.slot = argv[++i];
      taken = true;
    }
    if (taken) continue;
    // A lone "-" has arg[1] == 0, so it is taken as a folder, not an option.
    if (arg[0] == '-' && arg[1]) return usage(err, "unknown option ", arg);
    if (count == 3) return usage(err, "too many folders: ", arg);
    positional[count++] = arg;
  }
  if (count < 3) return usage(err, "give OLD_GAME, NEW_GAME and MEDIUM", "");
  options.old_game = positional[0];
  options.new_game = positional[1];
  options.medium = positional[2];
  return 0;
}

// Reads a whole small file (BASE.ENV); its length, or -1.
static long read_small(const char* path, char* out, size_t size) {
  FILE* file = open_utf8_file(path, "rb");
  if (!file) return -1;
  // At most `size` bytes are read, so the buffer is never overrun.
  size_t got = fread(out, 1, size, file);
  // A whole file must come out shorter than the buffer. A file of exactly `size` bytes is refused
  // as well, because it cannot be told apart from a longer one.
  bool whole = !ferror(file) && got < size;
  fclose(file);
  return whole ? long(got) : -1;
}

// The updater to put on the medium: --updater, else updater.exe beside this program (for a
// program in a folder named x64, the 32-bit one in the folder above comes first: it runs on
// every Windows).
static bool find_updater(char* out) {
  // An explicit --updater is not searched for. It must exist and be something other than a folder.
  if (options.updater) {
    snprintf(out, PATH_SIZE, "%s", options.updater);
    return disk_kind(out) == DISK_OTHER;
  }
  char folder[PATH_SIZE];
  if (disk_program_folder(folder, sizeof folder) != 0) return false;
  size_t n = strlen(folder);
  // Either separator is accepted. For "C:\tools\x64", n is 12, the last four characters "\x64"
  // match, and the first candidate becomes "C:\tools/updater.exe".
  if (n >= 4 && (strcmp(folder + n - 4, "/x64") == 0 || strcmp(folder + n - 4, "\\x64") == 0)) {
    snprintf(out, PATH_SIZE, "%.*s/updater.exe", int(n - 4) & 0xFFF, folder);
    if (disk_kind(out) == DISK_OTHER) return true;
  }
  // This is the fallback, and also the only candidate when the program's folder is not named x64.
  snprintf(out, PATH_SIZE, "%.4000s/updater.exe", folder);
  return disk_kind(out) == DISK_OTHER;
}

// A file in BASE.ENV's folder, named `name` or else `upper` (when not null), in `out`; null
// when there is none.
static const char* beside_env(const char* name, const char* upper, char* out) {
  // Without --env there is no BASE.ENV folder to look in, so no defaults are found.
  if (!options.env) return nullptr;
  const char* slash = strrchr(options.env, '/');
  const char* backslash = strrchr(options.env, '\\');
  // The later of the two separators ends the folder part. With neither, folder is 0 and the
  // candidate is a bare name. For "cfg/BASE.ENV", folder is 4, giving "cfg/update.bmp".
  if (backslash > slash) slash = backslash;
  int folder = slash ? int(slash - options.env + 1) : 0;
  // `name` is tried before `upper`. The first one that exists as a non-folder is returned, and
  // `out` holds it.
  for (const char* candidate : {name, upper}) {
    if (!candidate) continue;
    snprintf(out, PATH_SIZE, "%.*s%s", folder & 0xFFF, options.env, candidate);
    if (disk_kind(out) == DISK_OTHER) return out;
  }
  return nullptr;
}

// Called once per scanned file; it advances the current progress phase by the file's bytes and one
// file.
static void scanned_one(unsigned long long bytes) { progress_add(bytes, 1); }

// Scans a game folder into `tree`; 0, or -1 after a message.
static int scan_tree(const char* folder, GameTree tree, FILE* err) {
  progress_start(tree == TREE_OLD ? "scan OLD" : "scan NEW", 0);
  // The callback is installed only for this scan and is cleared again even when the scan fails.
  set_scan_each(scanned_one);
  int rc = scan_game_folder(folder);
  set_scan_each(nullptr);
  if (rc != 0) {
    usage(err, "not a folder: ", folder);
    return -1;
  }
  // The counts below read the tree as kept under `tree`.
  keep_tree(tree);
  int files = 0, folders = 0;
  unsigned long long bytes = 0;
  // Folders are counted apart from files, and only files add to the byte total.
  for (int i = 0; i < tree_count(tree); i++) {
    const GameEntry* e = tree_entry(tree, i);
    if (e->attributes & GAME_FOLDER) folders++;
    else files++, bytes += e->size;
  }
  char summary[200], shown[32];
  snprintf(summary, sizeof summary, "%d files in %d folders, %s", files, folders,
           progress_bytes(bytes, shown));
  progress_end(summary);
  // Truncation is checked after progress_end, so the phase line still appears. It becomes an error
  // note, not a usage message, so medium_make_run sees note_errors() and ends through finish with
  // exit 1.
  if (tree_truncated(tree)) {
    add_note(NOTE_ERROR, "folder-too-large",
             "%s holds more than %d files and folders, more than medium-make compares", folder,
             GAME_ENTRY_MAX);
    return -1;
  }
  return 0;
}

// The plan's copies, then its deletions, as one list.
static const PlannedFile* plan_file(const MakePlan* plan, int i) {
  // Copies come first. With 3 copies and 2 deletions, i = 4 gives deletion[1].
  return i < plan->copies ? &plan->copy[i] : &plan->deletion[i - plan->copies];
}

static const char* change_word(PlanChange change) {
  // Any change that is neither new nor changed is shown as "deleted".
  return change == PLAN_NEW ? "new" : change == PLAN_CHANGED ? "changed" : "deleted";
}

static void write_plan_text(FILE* out, const MakePlan* plan) {
  console_write_utf8(out, "Changes from OLD_GAME to NEW_GAME:\n");
  for (int i = 0; i < plan->copies + plan->deletions; i++) {
    const PlannedFile* f = plan_file(plan, i);
    const GameEntry* e = planned_entry(f);
    char line[GAME_NAME_SIZE + 80];
    const char* source_suffix = strstr(f->key, "_F");  // COPY1_F, COPYEXE_F_NP: the pair's name
    // Only the part before "_F" is shown: n is 5 for "COPY1_F". A key without "_F" is shown whole,
    // padded to 9 columns.
    int n = source_suffix ? int(source_suffix - f->key) : int(strlen(f->key));
    snprintf(line, sizeof line, "  %-9.*s %-8s %s (%llu bytes)\n", n, f->key,
             change_word(f->change), e->shown, (unsigned long long)e->size);
    console_write_utf8(out, line);
  }
  console_print(out, "  %d new, %d changed, %d deleted, %d unchanged\n", plan->new_files,
                plan->changed_files, plan->deleted_files, plan->unchanged_files);
}

static void write_notes_text(FILE* out) {
  for (int i = 0; i < kept_note_count(); i++) {
    const MakeNote* note = note_at(i);
    char head[64];
    snprintf(head, sizeof head, "medium-make: %s: ", note->level == NOTE_ERROR ? "error" : "warning");
    console_write_utf8(out, head);
    console_write_utf8(out, note->text);
    console_print(out, " [%s]\n", note->code);
  }
}

// The change list is written only when `planned`. The counts are always written and are zero if
// planning never ran on the cleared plan. "proof" is null unless `proven`, and "folders_left"
// carries proof->stays.
static void write_json(FILE* out, const MakePlan* plan, bool planned, const ProveResult* proof,
                       bool proven, bool written, int code) {
  console_write_utf8(out, "{\"old\": ");
  console_write_json_utf8(out, options.old_game);
  console_write_utf8(out, ", \"new\": ");
  console_write_json_utf8(out, options.new_game);
  console_write_utf8(out, ", \"medium\": ");
  console_write_json_utf8(out, options.medium);
  console_write_utf8(out, ", \"changes\": [");
  // `planned` sits in the loop condition, so an unplanned run yields an empty "changes" array.
  for (int i = 0; planned && i < plan->copies + plan->deletions; i++) {
    const PlannedFile* f = plan_file(plan, i);
    const GameEntry* e = planned_entry(f);
    console_print(out, "%s\n    {\"key\": \"%s\", \"change\": \"%s\", \"name\": ", i ? "," : "",
                  f->key, change_word(f->change));
    console_write_json_utf8(out, e->shown);
    console_print(out, ", \"size\": %llu}", (unsigned long long)e->size);
  }
  console_print(out, "], \"new_files\": %d, \"changed_files\": %d, \"deleted_files\": %d, "
                     "\"unchanged_files\": %d, \"notes\": [",
                plan->new_files, plan->changed_files, plan->deleted_files, plan->unchanged_files);
  for (int i = 0; i < kept_note_count(); i++) {
    const MakeNote* note = note_at(i);
    console_print(out, "%s\n    {\"severity\": \"%s\", \"code\": \"%s\", \"message\": ", i ? "," : "",
                  note->level == NOTE_ERROR ? "error" : "warning", note->code);
    console_write_json_utf8(out, note->text);
    console_write_utf8(out, "}");
  }
  console_write_utf8(out, "], \"proof\": ");
  if (proven) {
    console_write_utf8(out, "{\"findings\": ");
    write_findings_json(out);
    console_print(out, ", \"end\": \"%s\", \"differences\": %d, \"folders_left\": %d, "
                       "\"files\": %d, \"folders\": %d}",
                  dry_end_name(proof->end), proof->differences, proof->stays, proof->files, proof->folders);
  } else {
    console_write_utf8(out, "null");
  }
  console_print(out, ", \"written\": %s, \"exit_code\": %d}\n", written ? "true" : "false", code);
}

// MEDIUM's full path: the medium is made beside it and renamed to it.
static char g_medium[PATH_SIZE];

// A sibling of MEDIUM: its full path, then `suffix`.
static void sibling(char* out, const char* suffix) {
  // For a MEDIUM full path "/x/disk", the suffix "~making" gives "/x/disk~making". The precision
  // keeps the suffix from being cut off.
  snprintf(out, PATH_SIZE, "%.4000s%s", g_medium, suffix);
}

// Puts the proven medium in `staging` at MEDIUM's place; 0, or -1 after a note.
static int put_in_place(const char* staging) {
  char old[PATH_SIZE];
  sibling(old, "~replaced");
  // A "~replaced" folder left over from an earlier run is removed first, so the rename below has a
  // free name.
  disk_remove_tree(old);
  bool existed = disk_kind(g_medium) != DISK_ABSENT;
  // An existing MEDIUM is moved aside rather than removed, so it can be restored if the next
  // rename fails.
  if (existed && disk_rename(g_medium, old) != 0) {
    add_note(NOTE_ERROR, "cannot-write", "cannot move %s aside to replace it", g_medium);
    return -1;
  }
  if (disk_rename(staging, g_medium) != 0) {
    // Restores the old medium to its place. The result of this rename is not checked.
    if (existed) disk_rename(old, g_medium);
    add_note(NOTE_ERROR, "cannot-write", "cannot rename %s to %s", staging, g_medium);
    return -1;
  }
  // By this point the new medium is already in place, so failing to remove the old one is only a
  // warning, and the exit code becomes 2.
  if (existed && disk_remove_tree(old) != 0)
    add_note(NOTE_WARNING, "old-medium-left", "the replaced medium is left in %s", old);
  return 0;
}

static int finish(FILE* out, const MakePlan* plan, bool planned, const ProveResult* proof,
                  bool proven, bool written) {
  // Proof warnings count only when the proof ran. They include medium-check warnings and folders
  // that stay after the update.
  bool warnings = note_warnings() || (proven && (proof->check_warnings || proof->stays));
  // Any error note or unwritten medium gives 1. A medium that is written but leaves one folder
  // behind gives 2; a written, clean one gives 0.
  int code = note_errors() || !written ? MAKE_EXIT_ERRORS
             : warnings                ? MAKE_EXIT_WARNINGS
                                       : MAKE_EXIT_MADE;
  if (options.json) {
    write_json(out, plan, planned, proof, proven, written, code);
  } else {
    write_notes_text(out);
    char line[PATH_SIZE + 200];
    if (written)
      snprintf(line, sizeof line, "medium-make: the medium is in %s%s\n", options.medium,
               code == MAKE_EXIT_MADE ? ", proven: it turns OLD_GAME into NEW_GAME"
                                      : ", with warnings");
    else
      snprintf(line, sizeof line, "medium-make: no medium written\n");
    console_write_utf8(out, line);
  }
  // Flushed here because the caller may exit right after the returned code.
  fflush(out);
  return code;
}

// BASE.ENV as read, or none.
static char g_base[ENV_TEXT_MAX / 2];
// Stays 0 without --env, so compose_env and base_env_readme get null and 0.
static long g_base_length;

// Checks the folders and files of the command line before anything is read or written: MEDIUM
// usable, the updater found (`updater`), BASE.ENV read, the files beside it taken by default,
// --exe's name in cp932 (`program`). 0, or MAKE_EXIT_USAGE after a message.
static int check_inputs(FILE* err, char* updater, char* program) {
  // The medium is made beside MEDIUM and may replace it: it must not lie in a game folder,
  // nor hold one.
  if (disk_full_path(options.medium, g_medium, sizeof g_medium) != 0)
    return usage(err, "MEDIUM's folder does not exist: ", options.medium);
  // The static buffer is reused for each game folder. Either folder not existing is a usage error
  // before anything is scanned.
  for (const char* game : {options.old_game, options.new_game}) {
    static char game_path[PATH_SIZE];
    if (disk_full_path(game, game_path, sizeof game_path) != 0) return usage(err, "not a folder: ", game);
    if (disk_paths_nest(g_medium, game_path))
      return usage(err, "MEDIUM must lie outside the game folders and hold neither: ", options.medium);
  }
  // An absent MEDIUM passes. A file is refused. An existing folder needs --force and an
  // updater.exe at its top.
  DiskKind medium_kind = disk_kind(g_medium);
  if (medium_kind == DISK_OTHER) return usage(err, "MEDIUM is a file: ", options.medium);
  if (medium_kind == DISK_FOLDER) {
    char top[PATH_SIZE];
    snprintf(top, sizeof top, "%.4000s/updater.exe", g_medium);
    // --force is tested before updater.exe, so without --force every existing folder is refused.
    if (!options.force) return usage(err, "MEDIUM is not empty (--force replaces a medium): ", options.medium);
    if (disk_kind(top) != DISK_OTHER)
      return usage(err, "--force replaces only a medium (updater.exe at its top), and this folder holds none: ",
                   options.medium);
  }
  if (!find_updater(updater))
    return usage(err, "no updater.exe to put on the medium: give --updater EXE", "");
  // Reset first, because a failed read stores -1 here before the return.
  g_base_length = 0;
  if (options.env && (g_base_length = read_small(options.env, g_base, sizeof g_base)) < 0)
    return usage(err, "cannot read BASE.ENV (or it is larger than 32 KiB): ", options.env);
  static char splash_beside[PATH_SIZE], itw_beside[PATH_SIZE];
  // Defaults are taken only when no path was given. A default found this way already exists, and
  // the loop below checks the given ones.
  if (!options.splash) options.splash = beside_env("update.bmp", "UPDATE.BMP", splash_beside);
  if (!options.itw) options.itw = beside_env("update.itw", "UPDATE.ITW", itw_beside);
  // At this point `readme` holds only --readme. The default read-me is looked up later, once the
  // README name from BASE.ENV is known.
  const char* const given_files[] = {options.readme, options.splash, options.itw};
  for (const char* given : given_files)
    if (given && disk_kind(given) != DISK_OTHER) return usage(err, "no such file: ", given);
  if (options.exe) {
    char slashes[GAME_NAME_SIZE];
    snprintf(slashes, sizeof slashes, "%s", options.exe);
    // Both separators are accepted: forward slashes become backslashes before the cp932 conversion
    // into `program`.
    for (char* p = slashes; *p; p++)
      if (*p == '/') *p = '\\';
    if (console_utf8_to_cp932(slashes, program, GAME_NAME_SIZE) < 0)
      return usage(err, "--exe names a file Shift-JIS cannot name: ", options.exe);
  }
  return 0;
}

int medium_make_run(int argc, char** argv, FILE* out, FILE* err) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    console_write_utf8(out, HELP);
    return MAKE_EXIT_MADE;
  }
  if (take_options(argc, argv, err) != 0) return MAKE_EXIT_USAGE;
  // Notes start empty, so note_errors() and the exit code reflect this run only.
  notes_reset();
  // Static and cleared each run. finish may print its counts even when plan_medium never ran.
  static MakePlan plan;
  memset(&plan, 0, sizeof plan);
  ProveResult proof;
  memset(&proof, 0, sizeof proof);

  static char updater[PATH_SIZE], program[GAME_NAME_SIZE];
  if (check_inputs(err, updater, program) != 0) return MAKE_EXIT_USAGE;

  progress_to(err, disk_is_terminal(err));
  // NEW_GAME is scanned first. A scan failure without error notes was a usage message (not a
  // folder, exit 3). A too-large folder left an error note and ends with exit 1.
  if (scan_tree(options.new_game, TREE_NEW, err) != 0 || scan_tree(options.old_game, TREE_OLD, err) != 0) {
    if (!note_errors()) return MAKE_EXIT_USAGE;
    return finish(out, &plan, false, &proof, false, false);
  }
  // Taken from OLD_GAME before planning and passed on to the proof's simulated update.
  int folder_units = game_folder_units(options.old_game);
  progress_start("compare", 0);
  // With no --exe, null leaves the choice of COPYEXE's program to plan_medium.
  bool planned = plan_medium(options.exe ? program : nullptr, &plan) == 0;
  char summary[200], shown[32];
  snprintf(summary, sizeof summary, "%d new, %d changed, %d deleted, %d unchanged; %s to copy",
           plan.new_files, plan.changed_files, plan.deleted_files, plan.unchanged_files,
           progress_bytes(plan.copy_bytes, shown));
  progress_end(summary);
  // The text list goes to `out` only when something changes. In JSON mode the changes go into the
  // final document instead.
  if (!options.json && (plan.copies || plan.deletions)) write_plan_text(out, &plan);
  fflush(out);  // the report and the progress lines in the order they happen, also in one file
  static char env[ENV_TEXT_MAX];
  // -1 stands for both an unplanned change and a failed compose. Either way no medium is written.
  long env_length = planned ? compose_env(options.env ? g_base : nullptr, size_t(g_base_length), &plan, env) : -1;
  if (!planned || env_length < 0) return finish(out, &plan, planned, &proof, false, false);

  char readme_cp932[256], readme_name[1024] = "ReadMe.txt";
  // readme_name keeps "ReadMe.txt" when BASE.ENV names no README. It is reset to that name when
  // the cp932 name cannot be converted, discarding any partial output.
  if (base_env_readme(options.env ? g_base : nullptr, size_t(g_base_length), readme_cp932) == 0 &&
      console_cp932_to_utf8(readme_cp932, readme_name, sizeof readme_name) < 0)
    snprintf(readme_name, sizeof readme_name, "ReadMe.txt");
  static char readme_beside[PATH_SIZE];
  // The default read-me is looked up only under that name, with no upper-case variant.
  if (!options.readme) options.readme = beside_env(readme_name, nullptr, readme_beside);
  char staging[PATH_SIZE];
  sibling(staging, "~making");
  // A leftover "~making" from an earlier run is cleared before the folder is created.
  disk_remove_tree(staging);
  if (disk_make_folder(staging) != 0) {
    add_note(NOTE_ERROR, "cannot-write", "cannot create the folder %s beside MEDIUM", staging);
    return finish(out, &plan, true, &proof, false, false);
  }
  LayoutInput input = {staging, options.new_game, &plan, env, size_t(env_length), options.splash,
                       options.itw, updater, options.readme, readme_name};
  // lay_out_medium has already noted its error. The partial staging folder is removed here.
  if (lay_out_medium(&input) != 0) {
    disk_remove_tree(staging);
    return finish(out, &plan, true, &proof, false, false);
  }

  progress_start("prove", 0);
  char back[PATH_SIZE];
  // prove_medium takes no folder, so the staging folder is made current for it. The previous
  // current folder is saved in order to return to it.
  if (disk_current(back, sizeof back) != 0 || disk_enter(staging) != 0) {
    add_note(NOTE_ERROR, "cannot-write", "cannot enter %s", staging);
    disk_remove_tree(staging);
    return finish(out, &plan, true, &proof, false, false);
  }
  // In JSON mode the proof lines are suppressed, so they cannot mix into the JSON document.
  int proved = prove_medium(folder_units, options.json ? nullptr : out, &proof);
  fflush(out);
  // Returns to the saved folder; the result of the call is not checked.
  disk_enter(back);
  snprintf(summary, sizeof summary, "medium-check %d errors, %d warnings; the update ends %s; %d differences from NEW",
           proof.check_errors, proof.check_warnings,
           proof.end == DRY_END_MINIOK ? "with MINIOK" : "without MINIOK", proof.differences);
  progress_end(summary);
  // Only 1 (errors) discards the medium. A result of 2 keeps it, and finish turns its warnings
  // into exit 2.
  if (proved == 1) {
    add_note(NOTE_ERROR, "proof-failed",
             "the medium does not prove sound (%d medium-check errors, the update %s, %d "
             "differences from NEW_GAME); nothing is kept",
             proof.check_errors,
             proof.end == DRY_END_MINIOK ? "ends with MINIOK" : "does not end with MINIOK",
             proof.differences);
    disk_remove_tree(staging);
    return finish(out, &plan, true, &proof, true, false);
  }
  // put_in_place has already noted its failure and restored any old medium. Only the staging copy
  // remains to remove.
  if (put_in_place(staging) != 0) {
    disk_remove_tree(staging);
    return finish(out, &plan, true, &proof, true, false);
  }
  return finish(out, &plan, true, &proof, true, true);
}
