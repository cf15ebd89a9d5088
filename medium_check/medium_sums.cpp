// The sum list as the updater loads it, and the sources through the updater's file opening.
#include "medium_sums.h"
#include <cstdio>
#include <cstring>
#include "named_file.h"
#include "sum_list.h"
#include "sum_list_load.h"
#include "update_steps.h"

// The size and SHA-256 of the file `name` (cp932); 0, or -1 when it cannot be read whole.
static int file_sha256(const char* name, unsigned char digest[SHA256_BYTES],
                       unsigned long long* size) {
  FILE* file = open_named_file(name, "rb");
  if (!file) return -1;
  int rc = sha256_stream(file, digest, size);
  fclose(file);
  return rc;
}

const char* source_not_as_listed(void) {
  static UpdateSteps steps;
  static char list[SUM_LIST_MAX];
  long loaded = load_sum_list(list);
  if (loaded < 0) return nullptr;
  size_t list_length = size_t(loaded);
  list_update_steps(&steps);
  for (int i = 0; i < steps.count; i++) {
    const UpdateStep* step = &steps.step[i];
    if (step->kind != STEP_COPY) continue;
    unsigned char listed[SHA256_BYTES], digest[SHA256_BYTES];
    unsigned long long listed_size = 0, size = 0;
    if (sum_list_find(list, list_length, step->source, listed, &listed_size) != 0 ||
        file_sha256(step->source, digest, &size) != 0 || size != listed_size ||
        memcmp(digest, listed, SHA256_BYTES) != 0)
      return step->source;
  }
  return nullptr;
}
