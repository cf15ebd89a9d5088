// The file system for medium-make on Windows: UTF-8 paths turned into UTF-16 for the wide API.
#include <windows.h>
#include <io.h>
#include <cstdio>
#include <cwchar>
#include "make_disk.h"

enum { WIDE_PATH_SIZE = 32768 };

// `utf8` as UTF-16 with "\" between its parts, in `out` (WIDE_PATH_SIZE); 0 or -1.
static int wide(const char* utf8, wchar_t* out) {
  // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail; a result longer than WIDE_PATH_SIZE units
  // fails too.
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, out, WIDE_PATH_SIZE) <= 0)
    return -1;
  for (wchar_t* c = out; *c; c++)
    if (*c == L'/') *c = L'\\';
  return 0;
}

static int to_utf8(const wchar_t* text, char* out, size_t size) {
  return WideCharToMultiByte(CP_UTF8, 0, text, -1, out, int(size), nullptr, nullptr) > 0 ? 0 : -1;
}

static bool is_dots(const wchar_t* name) { return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0; }

DiskKind disk_kind(const char* path) {
  static wchar_t p[WIDE_PATH_SIZE];
  if (wide(path, p) != 0) return DISK_ABSENT;
  DWORD attributes = GetFileAttributesW(p);
  if (attributes == INVALID_FILE_ATTRIBUTES) return DISK_ABSENT;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DISK_OTHER;
  size_t n = wcslen(p);
  // Three units of room for "\*" and its terminator; a folder whose pattern would not fit is
  // treated as having something in it.
  if (n + 3 >= WIDE_PATH_SIZE) return DISK_FOLDER;
  wcscpy(p + n, L"\\*");
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(p, &found);
  if (find == INVALID_HANDLE_VALUE) return DISK_FOLDER;
  DiskKind kind = DISK_EMPTY_FOLDER;
  do {
    if (!is_dots(found.cFileName)) kind = DISK_FOLDER;
  } while (kind == DISK_EMPTY_FOLDER && FindNextFileW(find, &found));
  FindClose(find);
  return kind;
}

int disk_make_folder(const char* path) {
  static wchar_t p[WIDE_PATH_SIZE];
  return wide(path, p) == 0 && CreateDirectoryW(p, nullptr) ? 0 : -1;
}

// Removes the tree at `p` (WIDE_PATH_SIZE units of room), which grows and shrinks back.
static int remove_wide(wchar_t* p) {
  DWORD attributes = GetFileAttributesW(p);
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  // The read-only attribute is cleared first because DeleteFileW and RemoveDirectoryW fail on
  // read-only entries.
  if (attributes & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesW(p, attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileW(p) ? 0 : -1;
  int rc = 0;
  size_t n = wcslen(p);
  // A reparse point, such as a link or junction, is not descended into: RemoveDirectoryW then
  // removes the link itself and leaves what it points at.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && n + 3 < WIDE_PATH_SIZE) {
    wcscpy(p + n, L"\\*");
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(p, &found);
    // The pattern is cut off again at once, so `p` names the folder both for its entries and for
    // RemoveDirectoryW.
    p[n] = 0;
    if (find != INVALID_HANDLE_VALUE) {
      do {
        if (is_dots(found.cFileName)) continue;
        if (n + 1 + wcslen(found.cFileName) >= WIDE_PATH_SIZE) {
          rc = -1;
          continue;
        }
        p[n] = L'\\';
        wcscpy(p + n + 1, found.cFileName);
        rc |= remove_wide(p);
        p[n] = 0;
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
  }
  return RemoveDirectoryW(p) && rc == 0 ? 0 : -1;
}

int disk_remove_tree(const char* path) {
  static wchar_t p[WIDE_PATH_SIZE];
  return wide(path, p) == 0 ? remove_wide(p) : -1;
}

int disk_rename(const char* from, const char* to) {
  static wchar_t f[WIDE_PATH_SIZE], t[WIDE_PATH_SIZE];
  // With flags 0, MoveFileExW fails when `to` exists, which keeps make_disk.h's rule that the
  // target must not exist.
  return wide(from, f) == 0 && wide(to, t) == 0 && MoveFileExW(f, t, 0) ? 0 : -1;
}

int disk_enter(const char* path) {
  static wchar_t p[WIDE_PATH_SIZE];
  return wide(path, p) == 0 && SetCurrentDirectoryW(p) ? 0 : -1;
}

int disk_current(char* out, size_t size) {
  static wchar_t path[WIDE_PATH_SIZE];
  DWORD n = GetCurrentDirectoryW(WIDE_PATH_SIZE, path);
  // A result of WIDE_PATH_SIZE or more is the size the path would need, so it counts as failure.
  return n > 0 && n < WIDE_PATH_SIZE ? to_utf8(path, out, size) : -1;
}

int disk_program_folder(char* out, size_t size) {
  static wchar_t path[WIDE_PATH_SIZE];
  DWORD n = GetModuleFileNameW(nullptr, path, WIDE_PATH_SIZE);
  if (n == 0 || n >= WIDE_PATH_SIZE) return -1;
  wchar_t* slash = wcsrchr(path, L'\\');
  if (!slash) return -1;
  *slash = 0;
  return to_utf8(path, out, size);
}

int disk_is_terminal(FILE* stream) { return _isatty(_fileno(stream)) != 0; }

int disk_full_path(const char* path, char* out, size_t size) {
  static wchar_t p[WIDE_PATH_SIZE], full[WIDE_PATH_SIZE];
  if (wide(path, p) != 0) return -1;
  DWORD n = GetFullPathNameW(p, WIDE_PATH_SIZE, full, nullptr);
  if (n == 0 || n >= WIDE_PATH_SIZE) return -1;
  while (n > 3 && full[n - 1] == L'\\') full[--n] = 0;
  return to_utf8(full, out, size);
}

int disk_paths_nest(const char* a, const char* b) {
  static wchar_t wa[WIDE_PATH_SIZE], wb[WIDE_PATH_SIZE];
  if (wide(a, wa) != 0 || wide(b, wb) != 0) return 0;
  size_t na = wcslen(wa), nb = wcslen(wb), n = na < nb ? na : nb;
  // Compares the shorter length ordinally, ignoring case, so "C:\Game" and "c:\game\data" agree on
  // their first 7 units.
  if (CompareStringOrdinal(wa, int(n), wb, int(n), TRUE) != CSTR_EQUAL) return 0;
  const wchar_t* longer = na < nb ? wb : wa;
  // After the common part, a nest needs the longer path to go on with "\" or the shorter one to
  // end in "\", as a root like "C:\" does.
  return na == nb || longer[n] == L'\\' || (n && longer[n - 1] == L'\\');
}
