// Reading and writing the lines of the sum list.
#include "sum_list.h"
#include <cstdio>
#include <cstring>
#include "sjis.h"

// The size field of a line and the name after it: the name's start, or null when the line is
// not "DIGEST SIZE NAME".
static const char* parse_size(const char* line, unsigned long long* size) {
  const char* p = line + 2 * SHA256_BYTES;
  if (strlen(line) < 2 * SHA256_BYTES + 4 || *p++ != ' ') return nullptr;
  const char* digits = p;
  for (*size = 0; *p >= '0' && *p <= '9' && p - digits < 20; p++) *size = *size * 10 + unsigned(*p - '0');
  return p > digits && *p == ' ' ? p + 1 : nullptr;
}

int sum_list_find(const char* text, size_t length, const char* name,
                  unsigned char digest[SHA256_BYTES], unsigned long long* size) {
  for (size_t at = 0; at < length;) {
    size_t end = at;
    while (end < length && text[end] != '\n') end++;
    size_t n = end - at;
    if (n && text[end - 1] == '\r') n--;
    char line[SUM_LINE_SIZE];
    if (n < sizeof line && text[at] != '/') {
      memcpy(line, text + at, n);
      line[n] = 0;  // a NUL inside the line ends it early, and then the name differs
      const char* listed = parse_size(line, size);
      if (listed && sjis_icompare(listed, name) == 0 && sha256_parse_hex(line, digest) == 0)
        return 0;
    }
    at = end + 1;
  }
  return -1;
}

int sum_list_line(const unsigned char digest[SHA256_BYTES], unsigned long long size,
                  const char* name, char* out) {
  char hex[SHA256_HEX_SIZE];
  sha256_hex(digest, hex);
  int n = snprintf(out, SUM_LINE_SIZE, "%s %llu %s\r\n", hex, size, name);
  return n > 0 && n < SUM_LINE_SIZE ? n : -1;
}
