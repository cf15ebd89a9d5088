// Reading the sources whole and writing the list in one piece.
#include "sum_writer.h"
#include <cstdio>
#include <cstring>
#include "file_replace.h"
#include "named_file.h"
#include "plain_name.h"
#include "sjis.h"
#include "sum_list.h"

static const char SUM_FILE[] = "UPDATE.SUM";
// The list is written under this name first, so a failed write never leaves a partial UPDATE.SUM.
static const char SUM_TEMP[] = "UPDATE.SUM.tmp";
static const char SUM_HEAD[] =
    "/ SHA-256, size and name of every copy source (medium-check --write-sums)\r\n";

// Cleared at the start of each write_medium_sums; the accessors below give what the last call
// left.
static struct {
  SumSource source[SUM_SOURCE_MAX];
  int count;
  char file[300];      // the list's name on the disk
  char failure[120];   // what failed, for SUMS_WRITE_FAILED
} g_writer;

int sum_source_count(void) { return g_writer.count; }
// An index outside 0 to count-1 gives null instead of a stale or unwritten slot.
const SumSource* sum_source(int index) {
  return index >= 0 && index < g_writer.count ? &g_writer.source[index] : nullptr;
}
const char* sum_file_name(void) { return g_writer.file; }
const char* sum_write_failure(void) { return g_writer.failure; }

// Lists each copy source once, read whole; false when one could not be read.
static bool read_sources(void) {
  UpdateSteps steps;
  list_update_steps(&steps);
  bool all_read = true;
  for (int i = 0; i < steps.count; i++) {
    const UpdateStep* step = &steps.step[i];
    if (step->kind != STEP_COPY) continue;
    bool seen = false;
    // Names compare in any letter case, so "Data.pak" and "DATA.PAK" in two pairs give one line,
    // keyed by the first pair that names it.
    for (int j = 0; j < g_writer.count && !seen; j++)
      seen = sjis_icompare(g_writer.source[j].name, step->source) == 0;
    if (seen || g_writer.count == SUM_SOURCE_MAX) continue;
    SumSource* s = &g_writer.source[g_writer.count++];
    snprintf(s->key, sizeof s->key, "%s", step->key);
    snprintf(s->name, sizeof s->name, "%s", step->source);
    FILE* file = open_named_file(s->name, "rb");
    s->opened = file != nullptr;
    // read is true only for a file that opened and hashed to its end; the loop goes on after a
    // failure so every bad source is recorded for the command to name.
    s->read = file && sha256_stream(file, s->digest, &s->size) == 0;
    if (file) fclose(file);
    all_read = all_read && s->read;
  }
  return all_read;
}

// Notes what failed; removes the temporary file once it was created.
static SumWriteResult write_failed(const char* what, const char* name, bool created) {
  snprintf(g_writer.failure, sizeof g_writer.failure, "%s %s", what, name);
  if (created) remove_named_file(SUM_TEMP);
  return SUMS_WRITE_FAILED;
}

// Order: settle the list's name on the disk, read every source, then write; any failure before the
// replace leaves an existing UPDATE.SUM untouched.
SumWriteResult write_medium_sums(void) {
  memset(&g_writer, 0, sizeof g_writer);
  // An existing list spelled "update.sum" keeps its spelling, so the replace overwrites it instead
  // of adding a second name that Windows would take for the same file.
  if (!plain_name_in_other_case(SUM_FILE, g_writer.file, sizeof g_writer.file))
    snprintf(g_writer.file, sizeof g_writer.file, "%s", SUM_FILE);
  if (!read_sources()) return SUMS_UNREADABLE;
  if (!g_writer.count) return SUMS_NO_COPY;
  FILE* out = open_named_file(SUM_TEMP, "wb");
  if (!out) return write_failed("cannot create", SUM_TEMP, false);
  bool written = fputs(SUM_HEAD, out) >= 0;
  // written ends the loop at the first line that cannot be built or written in full.
  for (int i = 0; i < g_writer.count && written; i++) {
    char line[SUM_LINE_SIZE];
    const SumSource* s = &g_writer.source[i];
    int n = sum_list_line(s->digest, s->size, s->name, line);
    written = n > 0 && fwrite(line, 1, size_t(n), out) == size_t(n);
  }
  // fclose is tested first, so the file is always closed, and an error it reports while flushing
  // counts as a failed write.
  if (fclose(out) != 0 || !written) return write_failed("cannot write", SUM_TEMP, true);
  // Only here does the list take its name; if that fails, the temporary file is removed.
  if (replace_named_file(SUM_TEMP, g_writer.file) != 0)
    return write_failed("cannot put UPDATE.SUM.tmp in the place of", g_writer.file, true);
  return SUMS_WRITTEN;
}
