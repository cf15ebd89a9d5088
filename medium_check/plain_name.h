// Plain files of the medium under another letter case. Windows finds "ReadMe.txt" as
// "README.TXT"; the Linux build opens names byte for byte, so it looks for the other case
// itself and says so, rather than call a file missing that the player's Windows will find.
#pragma once
#include <cstddef>

// When `path` (cp932, "\" separators) does not open as it stands but names a file whose folder
// parts or name differ only in letter case: true, with the path as the disk spells it in
// `found`. Always false on Windows, where the name as it stands opens already.
bool plain_name_in_other_case(const char* path, char* found, size_t size);

// True when `path` (cp932, "\" separators) names a folder of the medium (in any letter case),
// where the updater expects a file.
bool plain_is_folder(const char* path);

// Names of the medium's folder `folder` (cp932, "" for the medium itself) that differ only in
// letter case, as a medium made on Linux can hold: Windows keeps one of them. Calls `report`
// for each pair; never on Windows.
void plain_case_twins(const char* folder, void (*report)(const char* folder, const char* one,
                                                         const char* other));
