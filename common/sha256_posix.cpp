// SHA-256 on Linux: libcrypto's digest.
#include <openssl/evp.h>
#include "sha256.h"

static struct {
  EVP_MD_CTX* context;  // the hash in progress, or null
} sha;

int sha256_begin(void) {
  // The context is made once and kept; each begin re-initialises it, so a hash left unfinished is
  // simply restarted.
  if (!sha.context) sha.context = EVP_MD_CTX_new();
  return sha.context && EVP_DigestInit_ex(sha.context, EVP_sha256(), nullptr) == 1 ? 0 : -1;
}

int sha256_add(const void* data, size_t size) {
  return sha.context && EVP_DigestUpdate(sha.context, data, size) == 1 ? 0 : -1;
}

int sha256_end(unsigned char digest[SHA256_BYTES]) {
  unsigned int length = 0;
  // Success needs the library's result and a length of 32 bytes; the context stays for the next
  // hash.
  return sha.context && EVP_DigestFinal_ex(sha.context, digest, &length) == 1 &&
                 length == SHA256_BYTES
             ? 0
             : -1;
}
