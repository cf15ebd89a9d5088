// Proving the medium with medium-check's own checks and its dry run.
#include "medium_prove.h"
#include <cstdarg>
#include <cstring>
#include "console_text.h"
#include "dry_run_command.h"
#include "findings.h"
#include "game_trees.h"
#include "medium_check.h"
#include "medium_sums.h"

static void write_text(void* context, const char* utf8) {
  // A null context discards the text, so JSON mode writes no dry-run report.
  if (context) console_write_utf8(static_cast<FILE*>(context), utf8);
}

static void say(FILE* report, const char* format, ...) __attribute__((format(printf, 2, 3)));
static void say(FILE* report, const char* format, ...) {
  // A null report makes this silent. Lines longer than 4095 bytes are cut short.
  if (!report) return;
  char line[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  console_write_utf8(report, line);
}

// A line of medium-check's findings (cp932), indented like the proof's other lines.
static void write_finding_line(void* context, const char* text) {
  // Only called when `report` is non-null. console_write is used because the findings text is
  // cp932, not UTF-8.
  console_write(static_cast<FILE*>(context), "  ");
  console_write(static_cast<FILE*>(context), text);
}

static bool is_folder(const GameEntry* e) { return (e->attributes & GAME_FOLDER) != 0; }

// Runs two passes. The first looks up each NEW entry after the update. The second takes each entry
// after the update that NEW lacks: a folder also in OLD only "stays" (for example an old "save"
// folder), and anything else is a difference.
static void compare_with_new(FILE* report, ProveResult* result) {
  for (int i = 0; i < tree_count(TREE_NEW); i++) {
    const GameEntry* e = tree_entry(TREE_NEW, i);
    const GameEntry* p = game_find_like(e);
    if (is_folder(e)) result->folders++;
    else result->files++;
    if (!p) {
      say(report, "  missing    %s: in the new folder, not after the update\n", e->shown);
      result->differences++;
    } else if (is_folder(p) != is_folder(e)) {
      say(report, "  differs    %s: a %s after the update\n", e->shown, is_folder(p) ? "folder" : "file");
      result->differences++;
    } else if (!is_folder(e) && (p->size != e->size || p->hash != e->hash)) {
      say(report, "  differs    %s: %llu bytes after the update, %llu in the new folder%s\n",
          e->shown, (unsigned long long)p->size, (unsigned long long)e->size,
          p->size == e->size ? ", other content" : "");
      result->differences++;
    }
  }
  for (int i = 0; i < game_entry_count(); i++) {
    const GameEntry* p = game_entry(i);
    if (tree_find(TREE_NEW, p) >= 0) continue;
    if (is_folder(p) && tree_find(TREE_OLD, p) >= 0) {
      say(report, "  stays      %s: a folder the updater does not delete\n", p->shown);
      result->stays++;
      continue;
    }
    say(report, "  extra      %s: after the update, not in the new folder\n", p->shown);
    result->differences++;
  }
}

int prove_medium(int folder_units, FILE* report, ProveResult* result) {
  memset(result, 0, sizeof *result);
  check_medium();
  result->check_errors = error_count();
  result->check_warnings = warning_count();
  say(report, "Proof 1, medium-check:%s\n", finding_count() ? "" : " no findings");
  if (report) write_findings(write_finding_line, report);

  // The simulated update starts from OLD_GAME's scan. compare_with_new then reads its entries as
  // the state after the update.
  restore_tree(TREE_OLD);
  set_dry_to_utf8(dry_strict_utf8);
  set_dry_source_probe(nullptr);
  DrySettings settings;
  settings.folder_units = folder_units;
  settings.free_mib = -1;  // the player's volume, not the preparer's
  settings.damaged_source = source_not_as_listed();
  say(report, "Proof 2, the update on the old folder:\n");
  result->end = run_dry(&settings);
  write_dry_report(write_text, report);
  say(report, "Proof 3, the old folder after the update against the new one:\n");
  compare_with_new(report, result);
  if (!result->differences)
    say(report, "  equal: %d files and %d folders, by name, size and content\n", result->files,
        result->folders);
  // Returns 1 for any medium-check error, an update that does not end with MINIOK, or any
  // difference. It returns 2 for check warnings or staying folders, and 0 otherwise.
  bool errors = result->check_errors || result->end != DRY_END_MINIOK || result->differences;
  if (errors) return 1;
  return result->check_warnings || result->stays ? 2 : 0;
}
