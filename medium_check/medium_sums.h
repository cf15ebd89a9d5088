// The medium's sum list UPDATE.SUM as the updater checks it before the first change: every
// copy source's size and SHA-256 against its line.
#pragma once

// True when the medium has UPDATE.SUM where the updater looks for it.
bool medium_has_sum_list(void);

// The findings on the sum list; needs the table loaded. With UPDATE.SUM: "sum-mismatch" for
// each copy source not listed, of another size or SHA-256, or not readable to its end, and
// "sum-line-unreadable" for each line the updater passes over. A source that does not open
// at all is left to the check of the plain files (source-missing, source-is-folder). Without
// it, "no-sum-list" when the update copies anything.
void check_sum_list(void);

// The first copy source of the loaded UPDATE.ENV that is not as UPDATE.SUM lists it (missing,
// not listed, of another size or SHA-256), as the updater finds it; null when every source is
// as listed, or when the medium has no UPDATE.SUM. After check_sum_list, what it found, so the
// sources are read once.
const char* source_not_as_listed(void);
// Forgets what check_sum_list found (a new check of the medium starts).
void forget_sum_check(void);
