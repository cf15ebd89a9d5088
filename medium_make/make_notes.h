// What medium-make has to say about the two folders and the medium it makes: each problem as
// an error (no medium is made) or a warning (the medium is made, but it does not turn the old
// folder into the new one exactly), with a stable code. Texts are UTF-8.
#pragma once

enum NoteLevel { NOTE_ERROR, NOTE_WARNING };

enum {
  NOTE_SLOTS = 400,      // notes kept; later ones are counted only
  NOTE_TEXT_SIZE = 8192  // one note's text, cut to fit (a list of every changed file fits)
};

struct MakeNote {
  NoteLevel level;
  const char* code;  // a string literal: the kind of problem (README's table)
  char text[NOTE_TEXT_SIZE];
};

void notes_reset(void);
// Records a note; printf-style text (UTF-8).
void add_note(NoteLevel level, const char* code, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int note_count(void);       // every note, kept or not
int kept_note_count(void);
const MakeNote* note_at(int index);
int note_errors(void);
int note_warnings(void);
