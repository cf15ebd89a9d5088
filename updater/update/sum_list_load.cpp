// UPDATE.SUM through the resource lookup, as UPDATE.ENV is read.
#include "sum_list_load.h"
#include <cstdio>
#include "resource_lookup.h"

long load_sum_list(char* list) {
  if (!resource_exists("UPDATE.SUM")) return -1;
  FILE* stream = open_resource("UPDATE.SUM", "rb");
  if (!stream) return -1;
  long long length = resource_length();
  // A negative length reads nothing, and a longer list is cut to SUM_LIST_MAX; the bytes actually
  // read are returned.
  size_t want = length < 0 ? 0 : length > SUM_LIST_MAX ? size_t(SUM_LIST_MAX) : size_t(length);
  size_t got = fread(list, 1, want, stream);
  close_resource(stream);
  return long(got);
}
