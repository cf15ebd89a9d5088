// medium-make's notes: a fixed table, with counts that go on when it is full.
#include "make_notes.h"
#include <cstdarg>
#include <cstdio>

static struct {
  MakeNote note[NOTE_SLOTS];
  int kept, total, errors, warnings;
} notes;

void notes_reset(void) { notes.kept = notes.total = notes.errors = notes.warnings = 0; }

// Every call adds to the totals and to the error or warning count, even when the table is full and
// the note itself is dropped.
void add_note(NoteLevel level, const char* code, const char* format, ...) {
  notes.total++;
  if (level == NOTE_ERROR) notes.errors++;
  else notes.warnings++;
  if (notes.kept >= NOTE_SLOTS) return;
  MakeNote* note = &notes.note[notes.kept++];
  note->level = level;
  note->code = code;
  va_list args;
  va_start(args, format);
  // vsnprintf cuts a long text to fit and terminates it; `code` is kept as a pointer.
  vsnprintf(note->text, sizeof note->text, format, args);
  va_end(args);
}

int note_count(void) { return notes.total; }
int kept_note_count(void) { return notes.kept; }
// Only indexes below kept_note_count are valid, not those up to note_count.
const MakeNote* note_at(int index) { return &notes.note[index]; }
int note_errors(void) { return notes.errors; }
int note_warnings(void) { return notes.warnings; }
