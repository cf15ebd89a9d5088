// The dry run wired into the program: options, the scan, the run, its two outputs.
#include "dry_run_command.h"
#include <cstdio>
#include <cstring>
#include "console_text.h"
#include "dry_run.h"
#include "game_scan.h"
#include "medium_check_run.h"
#include "medium_source.h"
#include "medium_sums.h"

// The text opens with an empty line, which sets it apart from the program's own help when it is
// appended there.
const char DRY_RUN_HELP[] =
    "\n"
    "medium-check MEDIUM_FOLDER --game GAME_FOLDER [--predict FILE]\n"
    "adds a dry run: the update procedure simulated on GAME_FOLDER as it is now (nothing is\n"
    "changed), step by step as the updater takes them: each copy (new, replaced, read-only\n"
    "replaced, or why it fails), each deletion (deleted, absent, or kept), the configuration and\n"
    "save files, and the end (\"MINIOK\" or the failure message, with the pairs that fail). Names\n"
    "in GAME_FOLDER are matched without regard to case, as Windows does. --predict writes the\n"
    "folder's predicted state (one line per file: attributes, size, content hash, name) and the\n"
    "end to FILE. A predicted failure, or a refusal for lack of free space on GAME_FOLDER's\n"
    "volume, makes the exit code 1; a read-only file kept from deletion makes it at least 2.\n"
    "The dry run ends with its own summary line, \"Dry run: N errors, M warnings\".\n";

// The options' state. take_dry_run_options fills it, prepare_dry_run scans the folder and opens
// the prediction file, and finish_dry_run reads it last. finish_dry_run does nothing but the null
// JSON member unless `scanned` was set in between.
static struct {
  const char* game;     // --game's folder, or null
  const char* predict;  // --predict's file, or null
  FILE* prediction;     // the open prediction file
  DrySettings settings;
  int scanned;  // 1 once the game folder is in the table
} command;

// Stores the value in `slot` and shifts the rest of argv two places left, so the option and its
// value leave argv and index i now holds the next unread argument. It fails when the option is
// last or its slot is already filled. A repeat is reported as "stands twice" even when it also
// lacks a value.
static int take_value(int* argc, char** argv, int i, const char** slot, FILE* err) {
  if (i + 1 >= *argc || *slot) {
    console_write_utf8(
        err, *slot ? "medium-check: an option stands twice: " : "medium-check: no value for ");
    console_write_utf8(err, argv[i]);
    console_write_utf8(err, "\n");
    return -1;
  }
  *slot = argv[i + 1];
  // `j + 2 <= *argc` also moves argv[argc]. With main's argv that is the null pointer, so the
  // shortened list stays null-terminated at its new end.
  for (int j = i; j + 2 <= *argc; j++) argv[j] = argv[j + 2];
  *argc -= 2;
  return 0;
}

int take_dry_run_options(int* argc, char** argv, FILE* err) {
  // i only advances past arguments that are not options, because a taken option's place is
  // refilled by the shift. For {prog, M, --game, G, X}, i stays 2 and then sees X.
  for (int i = 1; i < *argc;) {
    const char** slot = strcmp(argv[i], "--game") == 0      ? &command.game
                        : strcmp(argv[i], "--predict") == 0 ? &command.predict
                                                            : nullptr;
    if (!slot) {
      i++;
      continue;
    }
    if (take_value(argc, argv, i, slot, err) != 0) return -1;
  }
  // The check comes after the loop, so "--predict F --game G" is accepted in either order.
  if (command.predict && !command.game) {
    console_write_utf8(err, "medium-check: --predict needs --game\n");
    return -1;
  }
  return 0;
}

static void fail_with(FILE* err, const char* what, const char* path) {
  console_write_utf8(err, what);
  console_write_utf8(err, path);
  console_write_utf8(err, "\n");
}

int prepare_dry_run(FILE* err) {
  if (!command.game) return 0;
  if (scan_game_folder(command.game) != 0) {
    fail_with(err, "medium-check: not a folder: ", command.game);
    return -1;
  }
  // `scanned` is set only once the table holds the folder, and it is what finish_dry_run later
  // tests.
  command.scanned = 1;
  command.settings.free_mib = game_folder_free_mib(command.game);
  command.settings.folder_units = game_folder_units(command.game);
  // A failed measure counts as no units rather than as a negative length added to every joined
  // path.
  if (command.settings.folder_units < 0) command.settings.folder_units = 0;
  // The file is opened here, before the medium's folder is entered, so a relative FILE names a
  // place under the user's own directory.
  if (command.predict && !(command.prediction = open_utf8_file(command.predict, "wb"))) {
    fail_with(err, "medium-check: cannot create ", command.predict);
    return -1;
  }
  return 0;
}

// Names in cp932 shown as UTF-8; bytes that are not valid cp932 fail, as the updater's file
// calls do.
int dry_strict_utf8(const char* cp932, char* out, size_t size) {
  char back[2048];
  int n = console_cp932_to_utf8(cp932, out, size);
  // The name must survive a round trip: cp932 to UTF-8, back to cp932, and then byte for byte
  // equal to the input. Any byte sequence the conversion alters or rejects counts as invalid.
  if (n < 0 || console_utf8_to_cp932(out, back, sizeof back) < 0 || strcmp(back, cp932) != 0) {
    // On failure `out` is left empty, so a caller that prints it anyway shows nothing stale.
    if (size) out[0] = 0;
    return -1;
  }
  return n;
}

static void write_out(void* context, const char* utf8) {
  // The report goes through the console writer, while the prediction file below gets the UTF-8
  // bytes unchanged through fputs.
  console_write_utf8(static_cast<FILE*>(context), utf8);
}

static void write_file(void* context, const char* utf8) {
  fputs(utf8, static_cast<FILE*>(context));
}

// The outcome's code in the JSON report.
static const char* outcome_code(DryOutcome outcome) {
  // The codes follow the order of DryOutcome. The static_assert ties their count to DRY_NOT_RUN,
  // and a value outside that range yields "?".
  static const char* const codes[] = {
      "copied-new", "replaced", "read-only-replaced", "outside", "fails-target-name",
      "fails-unwritable", "fails-too-long", "fails-source-name", "fails-source-missing",
      "fails-no-folder", "fails-is-folder", "deleted", "absent", "kept-read-only", "kept-folder",
      "kept-unwritable", "not-run"};
  static_assert(sizeof codes / sizeof codes[0] == DRY_NOT_RUN + 1, "one code per outcome");
  return unsigned(outcome) < sizeof codes / sizeof codes[0] ? codes[outcome] : "?";
}

// Collects a step's report line for the JSON report.
static struct {
  char text[2048];
  size_t length;
} g_line;

static void collect_line(void*, const char* utf8) {
  size_t n = strlen(utf8);
  // A step's pieces are cut so the text keeps at most 2047 bytes plus its terminating zero.
  if (g_line.length + n >= sizeof g_line.text) n = sizeof g_line.text - 1 - g_line.length;
  memcpy(g_line.text + g_line.length, utf8, n);
  g_line.length += n;
  g_line.text[g_line.length] = 0;
}

// Each step's "text" is its line from the people's report. Only the part before the first newline
// is kept, with its leading spaces stripped. Elements after the first are preceded by a comma, and
// each sits on its own line. With no steps, the member reads "steps": [] with nothing between the
// brackets.
static void write_dry_json(FILE* out, DryEnd end, int errors, int warnings) {
  const DryRun* run = dry_run();
  console_print(out, ", \"dry_run\": {\"end\": \"%s\", \"peak_bytes\": %llu, \"free_mib\": %d, \"steps\": [",
                dry_end_name(end), (unsigned long long)run->peak_bytes, run->free_mib);
  for (int i = 0; i < run->steps.count; i++) {
    const UpdateStep* step = &run->steps.step[i];
    g_line.length = 0;
    g_line.text[0] = 0;
    write_dry_step(collect_line, nullptr, i);
    char* end_of_line = strchr(g_line.text, '\n');
    if (end_of_line) *end_of_line = 0;
    const char* text = g_line.text;
    while (*text == ' ') text++;
    console_print(out, "%s\n    {\"key\": \"%s\", \"kind\": \"%s\", \"source\": ", i ? "," : "",
                  step->key, step->kind == STEP_COPY ? "copy" : "delete");
    if (step->kind == STEP_COPY) console_write_json_string(out, step->source);
    else console_write_utf8(out, "null");
    console_write_utf8(out, ", \"target\": ");
    console_write_json_string(out, step->target);
    console_print(out, ", \"outcome\": \"%s\", \"text\": ", outcome_code(run->result[i].outcome));
    console_write_json_utf8(out, text);
    console_write_utf8(out, "}");
  }
  console_print(out, "%s], \"errors\": %d, \"warnings\": %d}", run->steps.count ? "\n  " : "",
                errors, warnings);
}

int finish_dry_run(FILE* out, int code, bool json) {
  if (!command.scanned) {
    if (json) console_write_utf8(out, ", \"dry_run\": null");
    return code;
  }
  // The strict converter and the default probe are set before run_dry, so names and sources are
  // judged as the updater's own calls would judge them.
  set_dry_to_utf8(dry_strict_utf8);
  // The default probe opens names as the updater does: in any letter case.
  set_dry_source_probe(nullptr);
  char where[1024];
  DryEnd end = DRY_END_STOPPED;
  // Only a UPDATE.ENV found somewhere leads to a simulation. Otherwise the run is empty and ends
  // DRY_END_STOPPED, which also counts as one error below.
  if (resource_label("UPDATE.ENV", where, sizeof where)) {
    command.settings.damaged_source = source_not_as_listed();
    end = run_dry(&command.settings);
    if (!json) write_dry_report(write_out, out);
  } else {
    stop_dry_run();
    if (!json)
      console_write_utf8(out,
                         "Dry run: UPDATE.ENV is found nowhere, so the updater ends before "
                         "the update and nothing changes\n");
  }
  // The prediction is written in both branches, since it is the folder as predicted even when
  // nothing changes.
  if (command.prediction) {
    write_prediction(write_file, command.prediction);
    fclose(command.prediction);
  }
  // The dry run's own summary, counted as its steps came out, and an exit code that agrees
  // with it and with the checks' summary above.
  int errors = end == DRY_END_MINIOK ? 0 : 1, warnings = 0;
  const DryRun* run = dry_run();
  for (int i = 0; i < run->steps.count; i++) {
    DryOutcome outcome = run->result[i].outcome;
    if (dry_outcome_failed(outcome)) errors++;
    if (outcome == DRY_KEPT_READONLY || outcome == DRY_OUTSIDE) warnings++;
  }
  if (end == DRY_END_FAILED) errors--;  // the failed steps say it already
  if (json) {
    write_dry_json(out, end, errors, warnings);
  } else {
    char line[128];
    snprintf(line, sizeof line, "Dry run: %d error%s, %d warning%s\n", errors,
             errors == 1 ? "" : "s", warnings, warnings == 1 ? "" : "s");
    console_write_utf8(out, line);
  }
  // Any error gives MEDIUM_EXIT_ERRORS. Warnings only raise a sound code, so a warning code
  // already set by the checks is kept.
  if (errors) return MEDIUM_EXIT_ERRORS;
  if (warnings && code == MEDIUM_EXIT_SOUND) code = MEDIUM_EXIT_WARNINGS;
  return code;
}
