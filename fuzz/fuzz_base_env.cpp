// Fuzz target: the input is a preparer's BASE.ENV. medium-make composes UPDATE.ENV from it and
// one copy pair, and reads its README value. Either the composition is refused with an error
// note, or it is a text of CR LF lines that ends with the pair and whose lines before the
// pair name no copy pair or deletion of their own; the README value is a name the updater
// could take.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include "env_compose.h"
#include "make_notes.h"
#include "sjis.h"
#include "fuzz_check.h"

namespace {

const char kPair[] = "COPYPAK_F FILES\\A.DAT\r\nCOPYPAK_T A.DAT\r\n";

// The line's first token is a key of a copy pair or deletion.
bool is_own_key(const char* line, size_t n) {
  char token[64];
  size_t k = 0;
  while (k < n && k + 1 < sizeof token && (unsigned char)line[k] > 0x20) token[k] = line[k], k++;
  token[k] = 0;
  char key[24];
  for (int i = 0; i <= 9; i++)
    for (const char* half : {"_F", "_T"}) {
      if (i) snprintf(key, sizeof key, "COPY%d%s", i, half);
      else snprintf(key, sizeof key, "COPYPAK%s", half);
      if (sjis_icompare(token, key) == 0) return true;
    }
  for (int i = 1; i <= 9; i++) {
    snprintf(key, sizeof key, "DELETE_%d", i);
    if (sjis_icompare(token, key) == 0) return true;
  }
  return sjis_icompare(token, "COPYEXE_F_NP") == 0 || sjis_icompare(token, "COPYEXE_T") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > ENV_TEXT_MAX / 2) return 0;
  static MakePlan plan;
  memset(&plan, 0, sizeof plan);
  plan.program = -1;
  plan.copies = 1;
  strcpy(plan.copy[0].key, "COPYPAK_F");
  strcpy(plan.copy[0].target_key, "COPYPAK_T");
  strcpy(plan.copy[0].source, "FILES\\A.DAT");
  strcpy(plan.copy[0].target, "A.DAT");
  static char out[ENV_TEXT_MAX];
  notes_reset();
  long n = compose_env(reinterpret_cast<const char*>(data), size, &plan, out);
  if (n < 0) {
    CHECK(note_errors() > 0);
  } else {
    CHECK(note_errors() == 0 && size_t(n) == strlen(out));
    size_t pair = strlen(kPair);
    CHECK(size_t(n) >= pair && strcmp(out + n - pair, kPair) == 0);
    const char* marker = strstr(out, "/ The files that changed");
    CHECK(marker != nullptr);
    for (const char* line = out; line < marker;) {
      const char* end = strstr(line, "\r\n");
      CHECK(end != nullptr);
      CHECK(memchr(line, '\n', size_t(end - line)) == nullptr);
      CHECK(!is_own_key(line, size_t(end - line)));
      line = end + 2;
    }
  }
  char readme[256];
  if (base_env_readme(reinterpret_cast<const char*>(data), size, readme) == 0) {
    size_t k = strlen(readme);
    CHECK(k > 0 && k < 256);
    for (size_t i = 0; i < k; i++) CHECK((unsigned char)readme[i] > 0x20 || readme[i] == ' ');
  }
  return 0;
}
