// The sum list as the updater loads it, and the sources through the updater's file opening.
#include "medium_sums.h"
#include <cstdio>
#include <cstring>
#include "findings.h"
#include "medium_source.h"
#include "named_file.h"
#include "path_split.h"
#include "sjis.h"
#include "sum_list.h"
#include "sum_list_load.h"
#include "update_steps.h"

enum { LABEL_SIZE = 300 };

// How a source stands against the list, in the order the updater's check finds out.
enum SumVerdict { SUM_AS_LISTED, SUM_NOT_LISTED, SUM_NOT_OPENED, SUM_NOT_READ, SUM_OTHER_SIZE,
                  SUM_OTHER_DIGEST };

static struct {
  char list[SUM_LIST_MAX];  // UPDATE.SUM's bytes
  long length;              // its length, -1 when the medium has none
  UpdateSteps steps;        // the loaded description's steps
  unsigned char listed[SHA256_BYTES], digest[SHA256_BYTES];  // of the last verdict
  unsigned long long listed_size, size;
  bool checked;                          // check_sum_list ran since the medium was registered
  char damaged[UPDATE_VALUE_SIZE];       // the first source it found not as listed, or ""
} g_sums;

void forget_sum_check(void) { g_sums.checked = false; }

bool medium_has_sum_list(void) { return load_sum_list(g_sums.list) >= 0; }

// Loads the list and the steps: false when the medium has no list.
static bool load_list_and_steps(void) {
  g_sums.length = load_sum_list(g_sums.list);
  list_update_steps(&g_sums.steps);
  return g_sums.length >= 0;
}

static SumVerdict source_verdict(const char* source) {
  if (sum_list_find(g_sums.list, size_t(g_sums.length), source, g_sums.listed,
                    &g_sums.listed_size) != 0)
    return SUM_NOT_LISTED;
  FILE* file = open_named_file(source, "rb");
  if (!file) return SUM_NOT_OPENED;
  int read = sha256_stream(file, g_sums.digest, &g_sums.size);
  fclose(file);
  if (read != 0) return SUM_NOT_READ;
  if (g_sums.size != g_sums.listed_size) return SUM_OTHER_SIZE;
  return memcmp(g_sums.digest, g_sums.listed, SHA256_BYTES) ? SUM_OTHER_DIGEST : SUM_AS_LISTED;
}

// The finding for one source not as listed; `label` is where the list was found.
static void report_source(const UpdateStep* step, SumVerdict verdict, const char* label) {
  char how[200];
  char listed_hex[SHA256_HEX_SIZE], hex[SHA256_HEX_SIZE];
  sha256_hex(g_sums.listed, listed_hex);
  sha256_hex(g_sums.digest, hex);
  switch (verdict) {
    case SUM_NOT_LISTED: snprintf(how, sizeof how, "is not listed"); break;
    case SUM_NOT_READ: snprintf(how, sizeof how, "cannot be read to its end"); break;
    case SUM_OTHER_SIZE:
      snprintf(how, sizeof how, "has %llu bytes, the list says %llu", g_sums.size, g_sums.listed_size);
      break;
    default:
      snprintf(how, sizeof how, "has other bytes than listed (SHA-256 %.12s..., the list says %.12s...)",
               hex, listed_hex);
  }
  add_finding(FINDING_ERROR, "sum-mismatch", label, 0,
              "%s \"%s\" %s: the updater stops before any change (\"ファイル[ %s ]が見つからないか、"
              "壊れています。\"); copy the file again, or write the list anew with "
              "medium-check --write-sums",
              step->key, step->source, how, step->source);
}

// True when a copy before step `index` has its source: that source is said once.
static bool copied_before(int index) {
  for (int i = 0; i < index; i++)
    if (g_sums.steps.step[i].kind == STEP_COPY &&
        sjis_icompare(g_sums.steps.step[i].source, g_sums.steps.step[index].source) == 0)
      return true;
  return false;
}

void check_sum_list(void) {
  bool listed = load_list_and_steps();
  g_sums.checked = true;
  g_sums.damaged[0] = 0;
  int copies = 0;
  for (int i = 0; i < g_sums.steps.count; i++) copies += g_sums.steps.step[i].kind == STEP_COPY;
  if (!listed) {
    if (copies)
      add_finding(FINDING_WARNING, "no-sum-list", "", 0,
                  "the medium has no UPDATE.SUM: the updater copies its sources unchecked, so a "
                  "damaged disc or download goes into the game folder unnoticed; add the list "
                  "with \"medium-check --write-sums MEDIUM_FOLDER\"");
    return;
  }
  char label[LABEL_SIZE];
  resource_label("UPDATE.SUM", label, sizeof label);
  size_t at = 0;
  int lines = 0;
  for (int line; (line = sum_list_next_unreadable(g_sums.list, size_t(g_sums.length), &at, &lines));)
    add_finding(FINDING_WARNING, "sum-line-unreadable", label, line,
                "not a line of the list (SHA-256 in 64 hexadecimal digits, a space, the size in "
                "bytes, a space, the name): the updater passes over it");
  for (int i = 0; i < g_sums.steps.count; i++) {
    const UpdateStep* step = &g_sums.steps.step[i];
    if (step->kind != STEP_COPY || copied_before(i)) continue;
    SumVerdict verdict = source_verdict(step->source);
    if (verdict != SUM_AS_LISTED && !g_sums.damaged[0])
      snprintf(g_sums.damaged, sizeof g_sums.damaged, "%s", step->source);
    // A full path names a file on the player's machine: only its line can be checked here.
    PlaceFault place = place_fault(step->source);
    bool elsewhere = place == PLACE_ABSOLUTE || place == PLACE_DRIVE;
    if (verdict == SUM_AS_LISTED || verdict == SUM_NOT_OPENED || (elsewhere && verdict != SUM_NOT_LISTED))
      continue;
    report_source(step, verdict, label);
  }
}

const char* source_not_as_listed(void) {
  if (g_sums.checked) return g_sums.damaged[0] ? g_sums.damaged : nullptr;  // read once
  if (!load_list_and_steps()) return nullptr;
  for (int i = 0; i < g_sums.steps.count; i++) {
    const UpdateStep* step = &g_sums.steps.step[i];
    if (step->kind == STEP_COPY && source_verdict(step->source) != SUM_AS_LISTED)
      return step->source;
  }
  return nullptr;
}
