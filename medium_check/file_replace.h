// Putting a newly written file in the place of another, as one step: the old file stays until
// the new one takes its name, so a failure leaves it as it was.
#pragma once

// Renames the file `from` to `to` (cp932 names in the current directory), replacing a file
// `to` that exists. 0 when done; -1 when not, `from` and `to` then as they were.
int replace_named_file(const char* from, const char* to);

// Removes the file `name` (cp932); what it returns is not looked at.
void remove_named_file(const char* name);
