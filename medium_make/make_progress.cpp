// The progress lines and the bar, redrawn at most every 1/64 of the way (without a total,
// the counts every 64 files).
#include "make_progress.h"
#include <cstring>
#include "console_text.h"

static struct {
  FILE* stream;
  int bar, drawn;
  char what[64];
  uint64_t total, done, files;
  int last_step;
} progress;

void progress_to(FILE* stream, int bar) {
  progress.stream = stream;
  progress.bar = bar;
}

const char* progress_bytes(uint64_t bytes, char* out) {
  // Below 1024 the exact count is shown; otherwise MiB with one decimal, so 3145728 gives "3.0
  // MiB".
  if (bytes < 1024) snprintf(out, 32, "%llu bytes", (unsigned long long)bytes);
  else snprintf(out, 32, "%.1f MiB", double(bytes) / 1048576.0);
  return out;
}

void progress_start(const char* what, uint64_t total_bytes) {
  snprintf(progress.what, sizeof progress.what, "%s", what);
  progress.total = total_bytes;
  progress.done = progress.files = 0;
  // -1 matches no step, so the first progress_add of a phase with a total always draws.
  progress.last_step = -1;
  progress.drawn = 0;
}

static void draw(void) {
  enum { WIDTH = 30 };
  char bar[WIDTH + 1], line[160], shown[32];
  if (!progress.total) {  // no total known: the counts, every 64 files
    // Without a total only the counts are shown, redrawn when the file count is a multiple of 64.
    if (progress.files % 64 != 0) return;
    snprintf(line, sizeof line, "\r%s: %llu files, %s ", progress.what,
             (unsigned long long)progress.files, progress_bytes(progress.done, shown));
    console_write_utf8(progress.stream, line);
    fflush(progress.stream);
    progress.drawn = 1;
    return;
  }
  // When more bytes arrive than expected, the total grows to match, so the bar stops at 100%.
  if (progress.done > progress.total) progress.total = progress.done;  // files beyond the sources
  // The way is cut into 64 steps, and the line is redrawn only when the step changes: with a total
  // of 1000 and 500 done, that is step 32, 15 of 30 marks and 50%.
  int step = int(progress.done * 64 / progress.total);
  if (step == progress.last_step) return;
  progress.last_step = step;
  int filled = progress.total ? int(progress.done * WIDTH / progress.total) : 0;
  for (int i = 0; i < WIDTH; i++) bar[i] = i < filled ? '#' : '.';
  bar[WIDTH] = 0;
  snprintf(line, sizeof line, "\r%s [%s] %3d%% %s, %llu files ", progress.what, bar,
           progress.total ? int(progress.done * 100 / progress.total) : 0,
           progress_bytes(progress.done, shown), (unsigned long long)progress.files);
  console_write_utf8(progress.stream, line);
  fflush(progress.stream);
  progress.drawn = 1;
}

void progress_add(uint64_t bytes, int file) {
  progress.done += bytes;
  progress.files += unsigned(file);
  // Counts grow in any case; drawing happens only with a stream and the bar turned on.
  if (progress.stream && progress.bar) draw();
}

void progress_end(const char* summary) {
  if (!progress.stream) return;
  // The spaces wipe a partly drawn bar line before the summary is written over it.
  if (progress.drawn) console_write_utf8(progress.stream, "\r                                                                              \r");
  char line[1024];
  snprintf(line, sizeof line, "%s: %s\n", progress.what, summary);
  console_write_utf8(progress.stream, line);
  fflush(progress.stream);
}
