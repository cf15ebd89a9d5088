// Composing UPDATE.ENV: BASE.ENV's lines as they are (in cp932, with CR LF), then the pairs.
#include "env_compose.h"
#include <cstdio>
#include <cstring>
#include "console_text.h"
#include "make_notes.h"
#include "sjis.h"

// True only when every byte starts or continues a well-formed UTF-8 sequence and at least one
// character is multi-byte; pure ASCII gives false and is used as it stands, which is the same in
// cp932. cp932 lead bytes 0x81 to 0x9F match no UTF-8 lead pattern, so a cp932 file fails at its
// first such byte.
static bool valid_utf8_beyond_ascii(const unsigned char* p, size_t n) {
  bool beyond = false;
  for (size_t i = 0; i < n;) {
    unsigned char c = p[i];
    size_t more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2
                 : (c & 0xF8) == 0xF0 ? 3 : 9;
    // Rejects the overlong two-byte leads 0xC0 and 0xC1 and a sequence cut off by the end: a
    // two-byte character at i = n-1 needs i+1 < n.
    if (more == 9 || (more == 1 && c < 0xC2) || (more && i + more >= n)) return false;
    for (size_t k = 1; k <= more; k++)
      if ((p[i + k] & 0xC0) != 0x80) return false;
    beyond |= more > 0;
    i += more + 1;
  }
  return beyond;
}

// BASE.ENV's lines, one at a time, in cp932 (the line feed and a carriage return before it
// dropped): a line's length, or -1 at the end; -2 when a UTF-8 line has a character cp932
// cannot hold.
static struct {
  // at is the next byte to read; line is the one-based number of the last line returned, used in
  // the notes.
  const char* text;
  size_t length, at;
  bool utf8;
  int line;
} base_reader;

// A null base reads as empty text; with a byte-order mark its three bytes are skipped and UTF-8 is
// taken without the validity test.
static void start_base(const char* base, size_t length) {
  base_reader.text = base ? base : "";
  base_reader.length = base ? length : 0;
  base_reader.at = 0;
  base_reader.line = 0;
  if (length >= 3 && memcmp(base, "\xEF\xBB\xBF", 3) == 0) {
    base_reader.at = 3;
    base_reader.utf8 = true;
  } else {
    base_reader.utf8 = base && valid_utf8_beyond_ascii((const unsigned char*)base, length);
  }
}

// A last line without a line feed still counts; at may then step one past length, which the first
// test ends.
static int next_base_line(char* out, size_t size) {
  if (base_reader.at >= base_reader.length) return -1;
  size_t start = base_reader.at, end = start;
  while (end < base_reader.length && base_reader.text[end] != '\n') end++;
  base_reader.at = end + 1;
  base_reader.line++;
  size_t n = end - start;
  // CR LF and LF endings give the same line.
  if (n && base_reader.text[start + n - 1] == '\r') n--;
  static char raw[ENV_TEXT_MAX];
  if (n >= sizeof raw || n >= size) n = size - 1;
  memcpy(raw, base_reader.text + start, n);
  raw[n] = 0;
  // cp932 lines are copied as they are; UTF-8 lines are converted, and a failed conversion gives
  // -2 so the caller can name the line.
  if (!base_reader.utf8) {
    memcpy(out, raw, n + 1);
    return int(n);
  }
  int got = console_utf8_to_cp932(raw, out, size);
  return got < 0 ? -2 : got;
}

// The key of a setting line (its first token), or "" for a comment or blank line.
static void line_key(const char* line, char* key, size_t size) {
  key[0] = 0;
  unsigned char first = (unsigned char)line[0];
  if (first < 0x20 || first == '/') return;
  size_t n = 0;
  while ((unsigned char)line[n] > 0x20 && n + 1 < size) n++;
  memcpy(key, line, n);
  key[n] = 0;
}

// Matches either half of every copy pair and DELETE_1 up to DELETE_KEYS in any letter case, so
// "delete_2" counts as a deletion key.
static bool is_pair_key(const char* key) {
  for (int i = 0; i < COPY_PAIR_COUNT; i++)
    for (int half = 0; half < 2; half++)
      if (sjis_icompare(key, update_copy_keys[i][half]) == 0) return true;
  for (int i = 1; i <= DELETE_KEYS; i++) {
    char name[16];
    snprintf(name, sizeof name, "DELETE_%d", i);
    if (sjis_icompare(key, name) == 0) return true;
  }
  return false;
}

// Only the first README line counts; a line that cannot be converted is passed over here without a
// note, as compose_env reports it.
int base_env_readme(const char* base, size_t length, char* out) {
  start_base(base, length);
  static char line[ENV_TEXT_MAX];
  char key[64];
  int n;
  while ((n = next_base_line(line, sizeof line)) != -1) {
    if (n < 0) continue;
    line_key(line, key, sizeof key);
    if (sjis_icompare(key, "README") != 0) continue;
    // The value starts after the key and any spaces or control bytes and ends at the next such
    // byte, so only its first word is taken, at most 255 bytes to leave room for the terminator in
    // out's 256.
    const char* value = line + strlen(key);
    while (*value && (unsigned char)*value <= 0x20) value++;
    size_t v = 0;
    while ((unsigned char)value[v] > 0x20 && v < 255) {
      out[v] = value[v] == '|' ? ' ' : value[v];
      v++;
    }
    out[v] = 0;
    // A README line with no value counts as none.
    return v ? 0 : -1;
  }
  return -1;
}

// Appends `text` to the composition; false when it does not fit.
static bool append(char* out, size_t* used, const char* text) {
  // Keeps one byte for the terminator: with 65530 bytes used, a 6-byte text needs 65537 and does
  // not fit in 65536.
  size_t n = strlen(text);
  if (*used + n + 1 > ENV_TEXT_MAX) return false;
  memcpy(out + *used, text, n + 1);
  *used += n;
  return true;
}

// Success is judged by the error-note count, so bad characters, pair keys and overflow each give
// -1, while composing still runs to the end and every such line gets its own note.
long compose_env(const char* base, size_t length, const MakePlan* plan, char* out) {
  int errors_before = note_errors();
  size_t used = 0;
  out[0] = 0;
  bool fits = true;
  start_base(base, length);
  static char line[ENV_TEXT_MAX];
  char key[64];
  int n;
  while ((n = next_base_line(line, sizeof line)) != -1) {
    if (n == -2) {
      add_note(NOTE_ERROR, "base-env-not-cp932",
               "BASE.ENV line %d: a character Shift-JIS (code page 932) cannot hold",
               base_reader.line);
      continue;
    }
    line_key(line, key, sizeof key);
    if (is_pair_key(key)) {
      add_note(NOTE_ERROR, "base-env-pairs",
               "BASE.ENV line %d: %s is a copy pair or deletion of its own; medium-make writes "
               "those from the two folders",
               base_reader.line, key);
      continue;
    }
    // Every kept line goes out with CR LF, whatever ending it had in BASE.ENV.
    fits &= append(out, &used, line) && append(out, &used, "\r\n");
  }
  fits &= append(out, &used, "/ The files that changed, written by medium-make\r\n");
  for (int i = 0; i < plan->copies; i++) {
    const PlannedFile* f = &plan->copy[i];
    char text[1024];
    // A copy pair is two lines, source key and source, then target key and target.
    snprintf(text, sizeof text, "%s %s\r\n%s %s\r\n", f->key, f->source, f->target_key, f->target);
    fits &= append(out, &used, text);
  }
  for (int i = 0; i < plan->deletions; i++) {
    const PlannedFile* f = &plan->deletion[i];
    char text[PLAN_VALUE_SIZE + 40];
    snprintf(text, sizeof text, "%s %s\r\n", f->key, f->target);
    fits &= append(out, &used, text);
  }
  // Said once, however many appends did not fit.
  if (!fits)
    add_note(NOTE_ERROR, "base-env-too-large", "BASE.ENV is larger than %d bytes", ENV_TEXT_MAX / 2);
  return note_errors() == errors_before ? long(used) : -1;
}
