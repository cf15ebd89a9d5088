// Reading and writing the lines of the sum list.
#include "sum_list.h"
#include <cstdio>
#include <cstring>
#include "sjis.h"

enum LineKind { LINE_END, LINE_COMMENT, LINE_TOO_LONG, LINE_TEXT };

// The line that starts at `*at` (without its CR LF or LF) in `line`, and `*at` moved past it.
static LineKind next_line(const char* text, size_t length, size_t* at, char line[SUM_LINE_SIZE]) {
  if (*at >= length) return LINE_END;
  size_t start = *at, end = start;
  while (end < length && text[end] != '\n') end++;
  *at = end + 1;
  size_t n = end - start;
  if (n && text[end - 1] == '\r') n--;
  if (n == 0 || text[start] == '/') return LINE_COMMENT;
  if (n >= SUM_LINE_SIZE) return LINE_TOO_LONG;
  memcpy(line, text + start, n);
  line[n] = 0;  // a NUL inside the line ends it early, and then the name differs
  return LINE_TEXT;
}

// "DIGEST SIZE NAME": the name's start with the digest and the size, or null when the line
// is not of that form.
static const char* read_line(const char* line, unsigned char digest[SHA256_BYTES],
                             unsigned long long* size) {
  const char* p = line + 2 * SHA256_BYTES;
  if (strlen(line) < 2 * SHA256_BYTES + 4 || *p++ != ' ' || sha256_parse_hex(line, digest) != 0)
    return nullptr;
  const char* digits = p;
  for (*size = 0; *p >= '0' && *p <= '9' && p - digits < 20; p++) *size = *size * 10 + unsigned(*p - '0');
  return p > digits && *p == ' ' ? p + 1 : nullptr;
}

int sum_list_find(const char* text, size_t length, const char* name,
                  unsigned char digest[SHA256_BYTES], unsigned long long* size) {
  char line[SUM_LINE_SIZE];
  size_t at = 0;
  for (LineKind kind; (kind = next_line(text, length, &at, line)) != LINE_END;) {
    if (kind != LINE_TEXT) continue;
    const char* listed = read_line(line, digest, size);
    if (listed && sjis_icompare(listed, name) == 0) return 0;
  }
  return -1;
}

int sum_list_next_unreadable(const char* text, size_t length, size_t* at, int* line) {
  char text_line[SUM_LINE_SIZE];
  unsigned char digest[SHA256_BYTES];
  unsigned long long size;
  for (LineKind kind; (kind = next_line(text, length, at, text_line)) != LINE_END;) {
    ++*line;
    if (kind == LINE_TOO_LONG || (kind == LINE_TEXT && !read_line(text_line, digest, &size)))
      return *line;
  }
  return 0;
}

int sum_list_line(const unsigned char digest[SHA256_BYTES], unsigned long long size,
                  const char* name, char* out) {
  char hex[SHA256_HEX_SIZE];
  sha256_hex(digest, hex);
  int n = snprintf(out, SUM_LINE_SIZE, "%s %llu %s\r\n", hex, size, name);
  return n > 0 && n < SUM_LINE_SIZE ? n : -1;
}
