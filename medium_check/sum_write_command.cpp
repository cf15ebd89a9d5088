// The sum list's writing as the command line shows it.
#include "sum_write_command.h"
#include <cstring>
#include "console_text.h"
#include "medium_check.h"
#include "medium_check_run.h"
#include "sum_list.h"
#include "sum_writer.h"

// The promises here (an unreadable source writes nothing and ends with an error exit; otherwise
// the check follows) are the branches of write_sums_command below.
const char SUM_WRITE_HELP[] =
    "\n"
    "--write-sums first writes MEDIUM_FOLDER/UPDATE.SUM, the sum list the updater checks\n"
    "every copy source against before its first change: the SHA-256, size and name of each\n"
    "source of UPDATE.ENV's copy pairs, read as the updater reads them. It is a plain file\n"
    "beside the updater, which the updater takes before an UPDATE.SUM in UPDATE.PAK or in the\n"
    "folder UPDATE, so an older list there no longer counts. A source that cannot be read is\n"
    "named and nothing is written (an old UPDATE.SUM stays as it was; exit code 1). Then the\n"
    "medium is checked as usual, and the exit code says whether it is now sound.\n";

// Returns 0 whenever the usual check should still run, including an unreadable UPDATE.ENV: the
// check then says why, so this only says the list was not written.
int write_sums_command(FILE* out, FILE* err) {
  if (!load_medium_env()) {
    console_write_utf8(err, "medium-check: no UPDATE.ENV the updater can read, so no copy "
                            "source to list: UPDATE.SUM not written (the check says why)\n");
    return 0;
  }
  SumWriteResult result = write_medium_sums();
  if (result == SUMS_NO_COPY) {
    console_write_utf8(out, "UPDATE.ENV names no copy source: UPDATE.SUM not written\n");
    return 0;
  }
  if (result == SUMS_UNREADABLE) {
    // Every source whose read flag is false is named, not just the first; the opened flag tells a
    // file that is missing or cannot be opened from one that broke off while being read.
    for (int i = 0; i < sum_source_count(); i++) {
      const SumSource* s = sum_source(i);
      if (!s->read)
        console_print(err, "medium-check: %s \"%s\" %s\n", s->key, s->name,
                      s->opened ? "cannot be read to its end" : "is not on the medium or cannot be opened");
    }
    console_print(err, "medium-check: nothing written; %s is as it was\n", sum_file_name());
    return MEDIUM_EXIT_ERRORS;
  }
  // sum_write_failure holds the failed step and its file, such as "cannot create UPDATE.SUM.tmp".
  if (result == SUMS_WRITE_FAILED) {
    console_print(err, "medium-check: %s: nothing written; %s is as it was\n",
                  sum_write_failure(), sum_file_name());
    return MEDIUM_EXIT_ERRORS;
  }
  // The count picks the plural: 1 gives "1 source", 3 gives "3 sources".
  console_print(out, "Wrote %s (%d source%s):\n", sum_file_name(), sum_source_count(),
                sum_source_count() == 1 ? "" : "s");
  for (int i = 0; i < sum_source_count(); i++) {
    const SumSource* s = sum_source(i);
    char line[SUM_LINE_SIZE];
    // Each line is rebuilt from the kept digest and size just as the writer built it; strcspn
    // stops at the CR, so the console shows the line without its CR LF and then a plain line feed.
    if (sum_list_line(s->digest, s->size, s->name, line) < 0) continue;
    console_print(out, "  %.*s\n", int(strcspn(line, "\r")), line);
  }
  return 0;
}
