// Proving the medium with medium-check's own checks and its dry run.
#include "medium_prove.h"
#include <cstring>
#include "console_text.h"
#include "dry_run_command.h"
#include "findings.h"
#include "game_trees.h"
#include "medium_check.h"
#include "medium_sums.h"

static void write_text(void* context, const char* utf8) {
  if (context) console_write_utf8(static_cast<FILE*>(context), utf8);
}

static void say(FILE* report, const char* format, const char* a, const char* b = "") {
  if (!report) return;
  char line[4096];
  snprintf(line, sizeof line, format, a, b);
  console_write_utf8(report, line);
}

static bool is_folder(const GameEntry* e) { return (e->attributes & GAME_FOLDER) != 0; }

// The entry of the predicted table that stands for `e`, or null.
static const GameEntry* predicted(const GameEntry* e) {
  if (e->name[0]) return game_find(e->name);
  for (int i = 0; i < game_entry_count(); i++)
    if (!game_entry(i)->name[0] && strcmp(game_entry(i)->shown, e->shown) == 0) return game_entry(i);
  return nullptr;
}

static void compare_with_new(FILE* report, ProveResult* result) {
  char detail[128];
  for (int i = 0; i < tree_count(TREE_NEW); i++) {
    const GameEntry* e = tree_entry(TREE_NEW, i);
    const GameEntry* p = predicted(e);
    if (is_folder(e)) result->folders++;
    else result->files++;
    if (!p) {
      say(report, "  missing    %s: in the new folder, not after the update\n", e->shown);
      result->differences++;
    } else if (is_folder(p) != is_folder(e)) {
      say(report, "  differs    %s: a %s after the update\n", e->shown, is_folder(p) ? "folder" : "file");
      result->differences++;
    } else if (!is_folder(e) && (p->size != e->size || p->hash != e->hash)) {
      snprintf(detail, sizeof detail, "%llu bytes after the update, %llu in the new folder%s",
               (unsigned long long)p->size, (unsigned long long)e->size,
               p->size == e->size ? ", other content" : "");
      say(report, "  differs    %s: %s\n", e->shown, detail);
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
  say(report, "%sProof 1, medium-check: %s\n", "",
      finding_count() ? "" : "no findings");
  for (int i = 0; i < kept_finding_count(); i++) {
    const Finding* f = finding_at(i);
    char file[FINDING_FILE_SIZE * 2], text[FINDING_TEXT_SIZE * 2], where[FINDING_FILE_SIZE * 2 + 32];
    console_cp932_to_utf8(f->file, file, sizeof file);
    console_cp932_to_utf8(f->text, text, sizeof text);
    if (f->line) snprintf(where, sizeof where, "%s:%d", file, f->line);
    else snprintf(where, sizeof where, "%s", file[0] ? file : "medium");
    if (report) {
      char line[sizeof where + sizeof text + 64];
      snprintf(line, sizeof line, "  %s: %s: %s [%s]\n", where,
               f->level == FINDING_ERROR ? "error" : "warning", text, f->code);
      console_write_utf8(report, line);
    }
  }

  restore_tree(TREE_OLD);
  set_dry_to_utf8(dry_strict_utf8);
  set_dry_source_probe(nullptr);
  DrySettings settings;
  settings.folder_units = folder_units;
  settings.free_mib = -1;  // the player's volume, not the preparer's
  settings.damaged_source = source_not_as_listed();
  say(report, "%sProof 2, the update on the old folder:\n", "");
  result->end = run_dry(&settings);
  write_dry_report(write_text, report);
  say(report, "%sProof 3, the old folder after the update against the new one:\n", "");
  compare_with_new(report, result);
  if (report && !result->differences) {
    char line[160];
    snprintf(line, sizeof line, "  equal: %d files and %d folders, by name, size and content\n",
             result->files, result->folders);
    console_write_utf8(report, line);
  }
  bool errors = result->check_errors || result->end != DRY_END_MINIOK || result->differences;
  if (errors) return 1;
  return result->check_warnings || result->stays ? 2 : 0;
}

void write_proof_findings_json(FILE* out) {
  console_write_utf8(out, "[");
  for (int i = 0; i < kept_finding_count(); i++) {
    const Finding* f = finding_at(i);
    console_write_utf8(out, i ? ", {\"file\": " : "{\"file\": ");
    console_write_json_string(out, f->file);
    console_print(out, ", \"line\": %d, \"severity\": \"%s\", \"code\": \"%s\", \"message\": ",
                  f->line, f->level == FINDING_ERROR ? "error" : "warning", f->code);
    console_write_json_string(out, f->text);
    console_write_utf8(out, "}");
  }
  console_write_utf8(out, "]");
}
