// `medium-check`'s command line: the help, the folder, the check and its report.
#include "medium_check_run.h"
#include <cstring>
#include "console_text.h"
#include "dry_run_command.h"
#include "env_check.h"
#include "env_table.h"
#include "findings.h"
#include "findings_json.h"
#include "medium_check.h"
#include "medium_source.h"
#include "sum_write_command.h"
#include "updater_keys.h"

// Printed to `err` after each command-line mistake; HELP goes to `out`, followed by the
// sum-writing and dry-run help.
static const char USAGE[] =
    "usage: medium-check MEDIUM_FOLDER [--game GAME_FOLDER [--predict FILE]] [--json]\n"
    "       medium-check --write-sums MEDIUM_FOLDER [--game GAME_FOLDER [--predict FILE]]\n"
    "       medium-check --help\n";

static const char HELP[] =
    "usage: medium-check MEDIUM_FOLDER [--game GAME_FOLDER [--predict FILE]] [--json]\n"
    "       medium-check --write-sums MEDIUM_FOLDER [--game GAME_FOLDER [--predict FILE]]\n"
    "\n"
    "Reads the update medium in MEDIUM_FOLDER as the updater does when started there (plain\n"
    "files beside it, then the folder UPDATE when it holds PK.BAT, else UPDATE.PAK), with the\n"
    "updater's own resource lookup, UPDATE.ENV reader and bitmap loader. Prints the effective\n"
    "settings (every key the updater reads, with the value it gets or its default) and each\n"
    "mistake as FILE:LINE: error|warning: TEXT. An error is a mistake that makes the update\n"
    "fail, ask the player to retry, or do what the preparer surely did not mean; a warning is\n"
    "one the update survives (a picture drawn cut, a key written twice with the same value).\n"
    "\n"
    "Each finding has a code, a stable name of its kind (README: the table of codes).\n"
    "--json writes one JSON document instead: the medium, the update source, the effective\n"
    "settings, the findings (file, line, severity, code, message), the counts, the dry run\n"
    "(steps, end) when --game is given, and the exit code. Options may stand anywhere.\n"
    "\n"
    "Exit codes: 0 no findings; 1 errors; 2 warnings only; 3 bad command line, or\n"
    "MEDIUM_FOLDER cannot be entered.\n";

// The check as one JSON document, up to the dry run and the exit code.
static void write_json_head(FILE* out, const char* medium) {
  // Leaves the JSON object open. The caller appends the dry run, the exit code and the closing
  // brace.
  console_write_utf8(out, "{\"medium\": ");
  console_write_json_utf8(out, medium);
  static const char* const sources[] = {"none", "folder", "archive"};
  MediumSource source = medium_source();
  console_print(out, ", \"source\": \"%s\"", source == SOURCE_FOLDER ? sources[1]
                                            : source == SOURCE_ARCHIVE ? sources[2] : sources[0]);
  if (source == SOURCE_ARCHIVE) console_print(out, ", \"archive_format\": \"%s\"", medium_archive_format());
  char label[300];
  // The label found for UPDATE.ENV decides here whether the file exists; without it "update_env"
  // is null and "settings" stays an empty object.
  bool env = resource_label("UPDATE.ENV", label, sizeof label);
  console_write_utf8(out, ", \"update_env\": ");
  if (env) console_write_json_string(out, label);
  else console_write_utf8(out, "null");
  console_write_utf8(out, ", \"settings\": {");
  for (int i = 0; env && i < updater_key_count(); ++i) {
    const UpdaterKey* key = updater_key(i);
    char value[256];
    bool present = env_string(key->name, value) == 0;
    // Each entry after the first begins with a comma.
    console_print(out, "%s\n    \"%s\": {\"value\": ", i ? "," : "", key->name);
    // A present integer key is written as its parsed number. An absent key with absent_is_value
    // gives when_absent: raw for an integer key, so that text must already be a JSON number, and
    // quoted otherwise. Any other absent key gives null.
    if (present && key->lookup == KEY_INTEGER) console_print(out, "%d", env_int0(key->name));
    else if (present) console_write_json_string(out, value);
    else if (key->absent_is_value && key->lookup == KEY_INTEGER) console_write_utf8(out, key->when_absent);
    else if (key->absent_is_value) console_write_json_string(out, key->when_absent);
    else console_write_utf8(out, "null");
    console_print(out, ", \"default\": %s, \"line\": %d}", present ? "false" : "true",
                  env_key_line(key->name));
  }
  console_write_utf8(out, env ? "\n  }, \"findings\": " : "}, \"findings\": ");
  write_findings_json(out);
  console_print(out, ", \"errors\": %d, \"warnings\": %d, \"findings_not_shown\": %d",
                error_count(), warning_count(),
                finding_count() - kept_finding_count());
}

// Adapts ReportWrite to a stream: `context` is the FILE* given to write_medium_report.
static void write_report_text(void* context, const char* text) {
  console_write(static_cast<FILE*>(context), text);
}

int medium_check_run(int argc, char** argv, EnterFolderProc enter_folder, FILE* out, FILE* err) {
  // Help is given only when it is the sole argument; "--help" beside a folder counts as an unknown
  // option.
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    console_write_utf8(out, HELP);
    console_write_utf8(out, SUM_WRITE_HELP);
    console_write_utf8(out, DRY_RUN_HELP);
    return MEDIUM_EXIT_SOUND;
  }
  // The options are taken out of argv below; the folder is entered by its place on the
  // original command line (the Windows entry holds the arguments in their UTF-16 form).
  enum { ARGS_KEPT = 64 };
  // Keeps the argument pointers as they arrived, before options are removed and argv is compacted;
  // more than 64 arguments are refused.
  const char* original[ARGS_KEPT];
  if (argc > ARGS_KEPT) {
    console_write_utf8(err, "medium-check: too many arguments\n");
    return MEDIUM_EXIT_USAGE;
  }
  int original_count = argc;
  for (int i = 0; i < argc; ++i) original[i] = argv[i];
  // The dry-run options are taken out first, then --json and --write-sums. Every other argument
  // moves down to fill the gaps from index 1.
  if (take_dry_run_options(&argc, argv, err) != 0) return MEDIUM_EXIT_USAGE;
  bool json = false, write_sums = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--json") == 0) json = true;
    else if (strcmp(argv[i], "--write-sums") == 0) write_sums = true;
    else argv[kept++] = argv[i];
  }
  argc = kept;
  if (json && write_sums) {
    console_write_utf8(err, "medium-check: --write-sums prints the list it writes: run --json "
                            "on its own afterwards\n");
    console_write_utf8(err, USAGE);
    return MEDIUM_EXIT_USAGE;
  }
  // Exactly one argument must remain, and it must not start with '-'; an unknown option is refused
  // as "takes MEDIUM_FOLDER only".
  if (argc != 2 || argv[1][0] == '-') {
    console_write_utf8(err, argc < 2 ? "medium-check: no MEDIUM_FOLDER given\n"
                                     : "medium-check: takes MEDIUM_FOLDER only\n");
    console_write_utf8(err, USAGE);
    return MEDIUM_EXIT_USAGE;
  }
  // Runs while the current directory is still the one the program started in.
  if (prepare_dry_run(err) != 0) return MEDIUM_EXIT_USAGE;
  int folder_index = 1;
  while (folder_index < original_count && original[folder_index] != argv[1]) ++folder_index;
  if (enter_folder(folder_index) != 0) {
    console_write_utf8(err, "medium-check: cannot enter the folder ");
    console_write_utf8(err, argv[1]);
    console_write_utf8(err, "\n");
    return MEDIUM_EXIT_USAGE;
  }
  if (write_sums) {
    // A nonzero result from writing the sums ends the run with that code; zero goes on to the full
    // check.
    int written = write_sums_command(out, err);
    if (written != 0) return written;
  }
  int code = check_medium();
  // finish_dry_run may change the exit code, so the code written into the document is the one it
  // returns.
  if (json) {
    write_json_head(out, argv[1]);
    code = finish_dry_run(out, code, true);
    console_print(out, ", \"exit_code\": %d}\n", code);
    fflush(out);
    return code;
  }
  console_write_utf8(out, "Medium: ");
  console_write_utf8(out, argv[1]);
  console_write_utf8(out, "\n");
  write_medium_report(write_report_text, out);
  code = finish_dry_run(out, code, false);
  fflush(out);
  return code;
}
