// The digest's text form, shared by both platforms.
#include "sha256.h"

// High nibble first: 0x3c gives "3c"; out[64] ends the text.
void sha256_hex(const unsigned char digest[SHA256_BYTES], char out[SHA256_HEX_SIZE]) {
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < SHA256_BYTES; i++) {
    out[2 * i] = digits[digest[i] >> 4];
    out[2 * i + 1] = digits[digest[i] & 15];
  }
  out[2 * SHA256_BYTES] = 0;
}

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes exactly 64 characters and ignores what follows. The low digit is read only after a valid
// high one, so a short text stops at its terminator. On -1, `digest` may be partly filled.
int sha256_parse_hex(const char* text, unsigned char digest[SHA256_BYTES]) {
  for (int i = 0; i < SHA256_BYTES; i++) {
    int high = hex_value(text[2 * i]);
    int low = high < 0 ? -1 : hex_value(text[2 * i + 1]);
    if (low < 0) return -1;
    digest[i] = (unsigned char)(high << 4 | low);
  }
  return 0;
}

int sha256_stream(FILE* file, unsigned char digest[SHA256_BYTES], unsigned long long* size) {
  static unsigned char chunk[1 << 16];
  *size = 0;
  if (sha256_begin() != 0) return -1;
  size_t got;
  int failed = 0;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) {
    failed |= sha256_add(chunk, got);
    *size += got;
  }
  // A read error ends the loop just as end of file does; ferror tells them apart, and sha256_end
  // runs either way.
  failed |= ferror(file);
  return sha256_end(digest) == 0 && !failed ? 0 : -1;
}
