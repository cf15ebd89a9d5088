// The platform-free half of the console text helpers: formatting and the cp932 path.
#include "console_text.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "frame.h"
#include "sjis.h"

enum { PRINT_TEXT_SIZE = 4096 };

void console_write(FILE* stream, const char* cp932) {
  // A cp932 character takes at most 3 UTF-8 bytes (U+FFFD included).
  size_t size = strlen(cp932) * 3 + 1;
  char* utf8 = static_cast<char*>(mem_alloc(size));
  if (console_cp932_to_utf8(cp932, utf8, size) >= 0) console_write_utf8(stream, utf8);
  mem_free(utf8);
}

void console_print(FILE* stream, const char* format, ...) {
  char text[PRINT_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n < 0) return;
  // On truncation vsnprintf has filled 4095 bytes. The text is cut again at a character boundary
  // within them, as sjis_head_length finds it, so no lone lead byte reaches the conversion.
  if (size_t(n) >= sizeof text) text[sjis_head_length(text, sizeof text - 1)] = 0;
  console_write(stream, text);
}

void console_write_json_string(FILE* stream, const char* cp932) {
  size_t size = strlen(cp932) * 3 + 1;
  char* utf8 = static_cast<char*>(mem_alloc(size));
  // When the conversion fails, `utf8` is left empty and the string "" is written.
  console_cp932_to_utf8(cp932, utf8, size);
  console_write_json_utf8(stream, utf8);
  mem_free(utf8);
}

void console_write_json_utf8(FILE* stream, const char* utf8) {
  char* escaped = static_cast<char*>(mem_alloc(strlen(utf8) * 6 + 3));
  char* put = escaped;
  *put++ = '"';
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
    if (*p == '"' || *p == '\\') {
      *put++ = '\\';
      *put++ = char(*p);
    } else if (*p < 0x20) {
      put += snprintf(put, 7, "\\u%04x", *p);
    } else {
      *put++ = char(*p);
    }
  }
  *put++ = '"';
  *put = 0;
  console_write_utf8(stream, escaped);
  mem_free(escaped);
}
