// What medium-make asks of the file system beyond opening files (game_scan.h's
// open_utf8_file): folders made, removed and renamed, the current folder, the program's own
// folder. Paths are UTF-8 with "/" or "\" between parts; the Windows build turns them into
// UTF-16, so any name works.
#pragma once
#include <cstddef>
#include <cstdio>

enum DiskKind { DISK_ABSENT, DISK_EMPTY_FOLDER, DISK_FOLDER, DISK_OTHER };

// What `path` is: absent, an empty folder, a folder with something in it, or something else.
DiskKind disk_kind(const char* path);
// Makes the folder `path` (its parent must exist). 0, or -1 (also when it exists).
int disk_make_folder(const char* path);
// Removes `path` and everything beneath it. 0, or -1 when something is left.
int disk_remove_tree(const char* path);
// Renames `from` to `to`, which must not exist. 0 or -1.
int disk_rename(const char* from, const char* to);
// Makes `path` the current folder. 0 or -1.
int disk_enter(const char* path);
// The current folder in `out` (`size` bytes). 0 or -1.
int disk_current(char* out, size_t size);
// The folder of the running program in `out`. 0 or -1.
int disk_program_folder(char* out, size_t size);
// The full path of `path` (which need not exist; its folder must), with the system's
// separator, in `out`. 0 or -1.
int disk_full_path(const char* path, char* out, size_t size);
// 1 when the full paths `a` and `b` are the same or one lies inside the other (letter case
// aside on Windows).
int disk_paths_nest(const char* a, const char* b);
// 1 when `stream` is a terminal (a console window on Windows).
int disk_is_terminal(FILE* stream);
