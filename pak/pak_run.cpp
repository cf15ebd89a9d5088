// `pak`'s command line: the help, the dispatch to the commands, list and test.
#include <cstring>
#include "console_text.h"
#include "pak_archive.h"
#include "pak_check.h"
#include "pak_commands.h"
#include "pak_output.h"
#include "pak_list.h"

// Printed to `out` with exit 0 for --help or -h, and to `err` by usage after any complaint.
static const char HELP[] =
    "usage: pak list ARCHIVE [--json]      the format and every member (name, size, offset, CRC)\n"
    "       pak test ARCHIVE [--json]      checks every rule of the archive's format\n"
    "       pak extract ARCHIVE [DIR] [NAME...]\n"
    "                                      writes the members (or those the updater opens for\n"
    "                                      the NAMEs) into DIR (default: the current folder)\n"
    "       pak find ARCHIVE NAME          the member the updater opens for NAME (its base name\n"
    "                                      and extension, case folded; \"@SOURCE:NAME\" looks up\n"
    "                                      NAME; a plain file of that name beside the updater\n"
    "                                      would come first)\n"
    "\n"
    "Formats: ADPACK32, AC, keyed and short-name directories, as the updater reads them.\n"
    "Options may stand anywhere after the command. A damaged file (no archive of a known\n"
    "format, or cut short) is said to be one, once. extract makes DIR and the folders above it\n"
    "when missing.\n"
    "Extraction never writes outside DIR: a member name's folder part or drive is dropped\n"
    "(\"flattened\"); a name that is empty, \".\" or \"..\", holds a character Windows forbids,\n"
    "ends in a dot or a space or names a device is refused, as is a second member under the\n"
    "same name; files already in DIR are replaced. Keyed archives store no names: their members\n"
    "are written as KEY-<key> unless a NAME picks them.\n"
    "\n"
    "Exit codes: 0 listed, sound, found, all written; 1 faults found (test), not found (find),\n"
    "a member refused or not written (extract); 2 bad command line, or the archive cannot be\n"
    "read (or DIR cannot be created).\n";

// Opens the shared archive, lists it and closes it. An archive that cannot be opened prints its
// reason and gives PAK_EXIT_USAGE. A file that pak_list_archive reports as no known format gives
// PAK_EXIT_FAULTS.
int pak_list(const char* archive, bool json, FILE* out, FILE* err) {
  const char* reason;
  if (pak_open_archive(archive, &reason) != 0) {
    console_print(err, "pak: %s %s\n", pak_shown(archive), reason);
    return PAK_EXIT_USAGE;
  }
  // pak_close_archive runs whatever the listing returns, so the archive stays open only for this
  // call.
  int damaged = pak_list_archive(out, err, json);
  pak_close_archive();
  return damaged ? PAK_EXIT_FAULTS : PAK_EXIT_OK;
}

// Same shape as pak_list. `err` only carries the open failure, since pak_check_archive writes to
// `out` alone; any nonzero fault count becomes PAK_EXIT_FAULTS.
int pak_test(const char* archive, bool json, FILE* out, FILE* err) {
  const char* reason;
  if (pak_open_archive(archive, &reason) != 0) {
    console_print(err, "pak: %s %s\n", pak_shown(archive), reason);
    return PAK_EXIT_USAGE;
  }
  int faults = pak_check_archive(out, json);
  pak_close_archive();
  return faults ? PAK_EXIT_FAULTS : PAK_EXIT_OK;
}

// A null complaint prints the help alone, as for a bare "pak" with no command.
static int usage(FILE* err, const char* complaint) {
  if (complaint) console_print(err, "pak: %s\n", complaint);
  console_write(err, HELP);
  return PAK_EXIT_USAGE;
}

// --help and -h count only as the first argument, and they are checked before "--json" is taken
// out.
int pak_run(int argc, char** argv, FILE* out, FILE* err) {
  if (argc >= 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    console_write(out, HELP);
    return PAK_EXIT_OK;
  }
  // "--json" may stand anywhere after the command; it is taken out of the arguments.
  bool json = false;
  // Arguments are compacted in place, with `kept` as the next free slot. Every "--json" after the
  // command is dropped, so "pak list --json A" becomes "pak list A" with json set. A "--json"
  // standing as the command itself stays and ends as an unknown command.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (i > 1 && strcmp(argv[i], "--json") == 0) json = true;
    else argv[kept++] = argv[i];
  }
  argc = kept;
  // With no command only the help is shown; with a command but no archive there is a complaint
  // too.
  if (argc < 3) return usage(err, argc < 2 ? nullptr : "no ARCHIVE given");
  const char* command = argv[1];
  const char* archive = argv[2];
  // This is checked before dispatch, so "pak find A N --json" is refused even though its count of
  // arguments would pass.
  if (json && strcmp(command, "list") != 0 && strcmp(command, "test") != 0)
    return usage(err, "--json goes with list and test only");
  if (strcmp(command, "list") == 0) {
    if (argc != 3) return usage(err, "list takes ARCHIVE (and --json) only");
    return pak_list(archive, json, out, err);
  }
  if (strcmp(command, "test") == 0) {
    if (argc != 3) return usage(err, "test takes ARCHIVE (and --json) only");
    return pak_test(archive, json, out, err);
  }
  if (strcmp(command, "find") == 0) {
    if (argc != 4) return usage(err, "find takes ARCHIVE and one NAME");
    return pak_find(archive, argv[3], out, err);
  }
  if (strcmp(command, "extract") == 0) {
    // DIR defaults to "."; the NAMEs start at argv[4], and their count is 0 when there are none.
    const char* dir = argc >= 4 ? argv[3] : ".";
    return pak_extract(archive, dir, argv + 4, argc > 4 ? argc - 4 : 0, out, err);
  }
  return usage(err, "unknown command");
}
