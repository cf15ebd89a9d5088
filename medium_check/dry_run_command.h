// The dry run's part of `medium-check`'s command line: "--game GAME_FOLDER" and
// "--predict FILE", the game folder scanned before the medium's folder is entered, and the
// dry run's report and prediction after the medium's check.
#pragma once
#include <cstddef>
#include <cstdio>

// The options' help, appended to the program's.
extern const char DRY_RUN_HELP[];

// Takes the dry run's options out of argv (argc shrinks). 0 when they are sound; -1 after a
// message on `err` when one lacks its value or stands twice.
int take_dry_run_options(int* argc, char** argv, FILE* err);

// With --game: scans the game folder and measures it; with --predict: creates FILE. Run
// before the medium's folder is entered, so relative paths mean what the user meant. 0 when
// done (or nothing asked); -1 after a message on `err`.
int prepare_dry_run(FILE* err);

// After the medium's check: the dry run's report on `out` and the prediction in FILE, when
// asked. Returns the exit code: `code` raised to 1 when the update is predicted to fail or
// not to start, to 2 when a deletion keeps a read-only file or a name leaves the game folder.
// With `json` the report is the member ", \"dry_run\": {...}" of the program's JSON document:
// the steps (label, kind, source, target, outcome code, the report's line), the end, the free
// space, and the dry run's own counts; without --game, ", \"dry_run\": null".
int finish_dry_run(FILE* out, int code, bool json);

// A cp932 name as UTF-8 for the dry run's reports (set_dry_to_utf8): -1 with `out` empty when
// the bytes are not valid cp932, as the updater's file calls would fail on them.
int dry_strict_utf8(const char* cp932, char* out, size_t size);
