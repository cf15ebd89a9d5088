// The sum list written for a medium made by hand: every copy source of the loaded UPDATE.ENV,
// read as the updater reads it, with its SHA-256 and size, into UPDATE.SUM beside the updater.
// The updater's resource lookup takes a plain file before the update source's members, so
// this list counts even where UPDATE.PAK or UPDATE\ holds an older one.
#pragma once
#include "sha256.h"
#include "update_steps.h"

enum { SUM_SOURCE_MAX = COPY_PAIR_COUNT };  // one line per copy pair at most

enum SumWriteResult {
  SUMS_WRITTEN,       // the list is in place
  SUMS_NO_COPY,       // the update copies nothing: nothing written
  SUMS_UNREADABLE,    // a source could not be read to its end: nothing written
  SUMS_WRITE_FAILED   // the list could not be written or put in place: an old one stays
};

struct SumSource {
  char key[16];                    // the copy pair's source key (COPYPAK_F ...)
  char name[UPDATE_VALUE_SIZE];    // the source as the pair writes it
  bool opened;                     // false: it is not on the medium (or cannot be opened)
  bool read;                       // false: it could not be read to its end
  unsigned long long size;
  unsigned char digest[SHA256_BYTES];
};

// Needs the update description loaded. Reads every copy source (a name that two pairs share,
// in any letter case, once), then writes the list through a temporary file that takes the
// list's name only when it is whole.
SumWriteResult write_medium_sums(void);

int sum_source_count(void);
const SumSource* sum_source(int index);
// The list's name on the disk: "UPDATE.SUM", or the spelling of one already there.
const char* sum_file_name(void);
// What failed for SUMS_WRITE_FAILED ("cannot create UPDATE.SUM.tmp", ...).
const char* sum_write_failure(void);
