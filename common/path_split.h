// Splitting a path into drive, directory, base name and extension, as the Windows run-time
// does it, with Shift-JIS double-byte characters stepped over whole. Both separators,
// backslash and "/", are recognised on every platform.
#pragma once
#include <cstddef>

enum { PATH_TEXT_SIZE = 260 };  // path buffers: at most 259 bytes of text

struct PathParts {
  char drive[PATH_TEXT_SIZE];  // "C:" when the second byte is ":", else empty
  char dir[PATH_TEXT_SIZE];    // up to and including the last separator
  char base[PATH_TEXT_SIZE];   // between the directory and the extension
  char ext[PATH_TEXT_SIZE];    // from the last "." of the rest, dot included
};

// Splits `path`; each part is cut to 259 bytes.
void split_path(const char* path, PathParts* parts);

// 1 when the last character of `text` (stepping over double-byte characters, so a trail byte
// 0x5C is not one) is a backslash or "/", else 0.
int ends_with_separator(const char* text);

// 1 when the single-byte character `c` is one Windows refuses in a file name: a control byte
// or one of < > : " | ? * (the separators are the caller's business).
int refused_in_windows_name(unsigned char c);

// Why `name` (cp932), a copy's target or a deletion relative to the game folder, cannot name a
// file the updater may write or delete, or TARGET_WRITABLE. The one rule for the updater, its
// dry run and medium-check: the updater refuses such a pair before it touches anything.
enum TargetFault {
  TARGET_WRITABLE,
  TARGET_NO_NAME,           // empty, or separators only
  TARGET_FOLDER_FORM,       // ends with a separator, or its last part is "." or ".."
  TARGET_DEVICE,            // a part is a device (CON, PRN, AUX, NUL, COM1-9, LPT1-9, CONIN$,
                            // CONOUT$), with or without an extension: data would go to the device
  TARGET_REFUSED_CHARACTER  // a character Windows refuses in a name (a drive's colon too)
};
TargetFault target_fault(const char* name);
// How `name` (cp932), meant relative to the game folder, leaves it: PLACE_ABSOLUTE for a
// name that starts with a separator (a share's "\\\\" included), PLACE_DRIVE for one with a drive
// ("C:"), PLACE_CLIMBS when its ".." parts lead above the folder once "." and ".." are
// taken; PLACE_INSIDE otherwise.
enum PlaceFault { PLACE_INSIDE, PLACE_ABSOLUTE, PLACE_DRIVE, PLACE_CLIMBS };
PlaceFault place_fault(const char* name);

// The fault in a few English words, for the tools ("" for TARGET_WRITABLE).
const char* target_fault_text(TargetFault fault);

// The updater's copy writes into a temporary file beside the target named "~upkit-" + six
// upper-case hexadecimal digits + ".tmp"; a name of that form is left only by a copy that was
// killed, and the next update removes it. 1 when the last part `name` has that form.
enum { COPY_TEMP_NAME_CHARS = 17 };
int is_copy_temp_name(const char* name);

// Copies at most size - 1 bytes of `src` to `dst` and terminates it; returns the bytes copied.
size_t copy_text(char* dst, size_t size, const char* src, size_t src_len);

// Converts a Windows-style path to one the POSIX file system takes: every "\" becomes "/",
// except a trail byte 0x5C of a double-byte character. -1 when it does not fit `size`.
int posix_path(const char* path, char* out, size_t size);
