// The check of the copy sources against the medium's sum list UPDATE.SUM, before the update
// changes anything. Windows only.
#pragma once
#include "update_steps.h"

// When the update's sources hold UPDATE.SUM: reads every copy source whole, with the progress
// dialog showing it, and compares its size and SHA-256 with the list. 1 when the update may go
// on (no list, or every source as listed). 0 after a message when it must not: a source that
// is missing, not listed, short or different (the medium is damaged), or Cancel pressed.
// Without UPDATE.SUM it reads nothing.
int sources_as_listed(const UpdateSteps* steps);
