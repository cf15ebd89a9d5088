// SHA-256 through the platform's own library: BCrypt on Windows, libcrypto on Linux. One hash
// at a time, in a process-wide state.
#pragma once
#include <cstddef>
#include <cstdio>

enum {
  SHA256_BYTES = 32,
  SHA256_HEX_SIZE = 65  // 64 hexadecimal digits and the terminator
};

// Starts a hash; 0 on success, -1 when the library cannot give one.
int sha256_begin(void);
// Adds `size` bytes; 0 on success, -1 on failure.
int sha256_add(const void* data, size_t size);
// Ends the hash into `digest`; 0 on success, -1 on failure. The state is free again either way.
int sha256_end(unsigned char digest[SHA256_BYTES]);

// `digest` as 64 lower-case hexadecimal digits.
void sha256_hex(const unsigned char digest[SHA256_BYTES], char out[SHA256_HEX_SIZE]);
// The digest of 64 hexadecimal digits (either case) at the start of `text`; 0, or -1 when
// `text` does not start so.
int sha256_parse_hex(const char* text, unsigned char digest[SHA256_BYTES]);

// Reads the open `file` from where it stands to its end: 0 with its SHA-256 and the bytes read,
// or -1 when it could not be read whole or the library failed.
int sha256_stream(FILE* file, unsigned char digest[SHA256_BYTES], unsigned long long* size);
