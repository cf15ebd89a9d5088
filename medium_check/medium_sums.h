// The medium's sum list UPDATE.SUM as the updater checks it before the first change: every
// copy source's size and SHA-256 against its line.
#pragma once

// The first copy source of the loaded UPDATE.ENV that is not as UPDATE.SUM lists it (missing,
// not listed, of another size or SHA-256), as the updater finds it; null when every source is
// as listed, or when the medium has no UPDATE.SUM.
const char* source_not_as_listed(void);
