// Reading and writing the lines of the sum list.
#include "sum_list.h"
#include <cstdio>
#include <cstring>
#include "sjis.h"

int sum_list_find(const char* text, size_t length, const char* name,
                  unsigned char digest[SHA256_BYTES], unsigned long long* size) {
  size_t at = 0;
  while (at < length) {
    size_t end = at;
    while (end < length && text[end] != '\n') end++;
    size_t line_end = end;
    if (line_end > at && text[line_end - 1] == '\r') line_end--;
    char line[SUM_LINE_SIZE];
    size_t n = line_end - at;
    if (n < sizeof line && text[at] != '/') {
      memcpy(line, text + at, n);
      line[n] = 0;
      unsigned long long value = 0;
      int digits = 0;
      const char* p = line + 2 * SHA256_BYTES + 1;
      if (n > 2 * SHA256_BYTES + 3 && line[2 * SHA256_BYTES] == ' ') {
        while (*p >= '0' && *p <= '9' && digits < 20) value = value * 10 + (unsigned)(*p++ - '0'), digits++;
      }
      if (digits && *p == ' ' && strlen(line) == n && sjis_icompare(p + 1, name) == 0 &&
          sha256_parse_hex(line, digest) == 0) {
        *size = value;
        return 0;
      }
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
