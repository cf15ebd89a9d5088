// SHA-256 on Windows: the system's BCrypt provider.
#include <windows.h>
#include <bcrypt.h>
#include "sha256.h"

static struct {
  BCRYPT_ALG_HANDLE algorithm;  // opened once, kept for the process
  BCRYPT_HASH_HANDLE hash;      // the hash in progress, or null
} sha;

int sha256_begin(void) {
  // A hash left unfinished is destroyed first, so only one is ever held.
  if (sha.hash) {
    BCryptDestroyHash(sha.hash);
    sha.hash = nullptr;
  }
  if (!sha.algorithm &&
      BCryptOpenAlgorithmProvider(&sha.algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
    // A failed open leaves the handle null, so the next begin tries again.
    sha.algorithm = nullptr;
    return -1;
  }
  return BCryptCreateHash(sha.algorithm, &sha.hash, nullptr, 0, nullptr, 0, 0) == 0 ? 0 : -1;
}

int sha256_add(const void* data, size_t size) {
  const unsigned char* bytes = (const unsigned char*)data;
  while (sha.hash && size) {
    // BCryptHashData takes a ULONG length, so data goes in parts of at most 1 GiB (0x40000000
    // bytes); a 3 GiB buffer takes three calls.
    ULONG part = size > 0x40000000u ? 0x40000000u : (ULONG)size;
    if (BCryptHashData(sha.hash, (PUCHAR)bytes, part, 0) != 0) return -1;
    bytes += part;
    size -= part;
  }
  return sha.hash ? 0 : -1;
}

int sha256_end(unsigned char digest[SHA256_BYTES]) {
  if (!sha.hash) return -1;
  int result = BCryptFinishHash(sha.hash, digest, SHA256_BYTES, 0) == 0 ? 0 : -1;
  BCryptDestroyHash(sha.hash);
  sha.hash = nullptr;
  return result;
}
