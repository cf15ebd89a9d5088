// The file system for medium-make on Linux: UTF-8 paths, with "\" read as "/".
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "make_disk.h"

enum { NATIVE_PATH_SIZE = 4096 };

// `path` with "/" between its parts, in `out` (NATIVE_PATH_SIZE); 0, or -1 when too long.
static int native(const char* path, char* out) {
  // Copies the terminator too (i runs to n), so `out` is always a complete string; a path of 4096
  // bytes or more is refused, not cut.
  size_t n = strlen(path);
  if (n >= NATIVE_PATH_SIZE) return -1;
  for (size_t i = 0; i <= n; i++) out[i] = path[i] == '\\' ? '/' : path[i];
  return 0;
}

DiskKind disk_kind(const char* path) {
  char p[NATIVE_PATH_SIZE];
  struct stat st;
  // lstat does not follow a symbolic link, so a link to a folder counts as DISK_OTHER; a path too
  // long to convert counts as absent.
  if (native(path, p) != 0 || lstat(p, &st) != 0) return DISK_ABSENT;
  if (!S_ISDIR(st.st_mode)) return DISK_OTHER;
  DIR* dir = opendir(p);
  // A folder that cannot be listed is reported as having something in it.
  if (!dir) return DISK_FOLDER;
  DiskKind kind = DISK_EMPTY_FOLDER;
  while (struct dirent* item = readdir(dir))
    if (strcmp(item->d_name, ".") != 0 && strcmp(item->d_name, "..") != 0) kind = DISK_FOLDER;
  closedir(dir);
  return kind;
}

int disk_make_folder(const char* path) {
  char p[NATIVE_PATH_SIZE];
  return native(path, p) == 0 && mkdir(p, 0777) == 0 ? 0 : -1;
}

// Removes the tree at `p` (NATIVE_PATH_SIZE bytes of room), which grows and shrinks back.
static int remove_native(char* p) {
  struct stat st;
  // Something already gone counts as removed, so a missing path gives 0.
  if (lstat(p, &st) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) return unlink(p) == 0 ? 0 : -1;
  int rc = 0;
  if (DIR* dir = opendir(p)) {
    size_t n = strlen(p);
    while (struct dirent* item = readdir(dir)) {
      if (strcmp(item->d_name, ".") == 0 || strcmp(item->d_name, "..") == 0) continue;
      // An entry whose path would not fit is skipped and marks the result as failed; its folder
      // then stays, since rmdir fails on a folder that is not empty.
      if (n + 1 + strlen(item->d_name) >= NATIVE_PATH_SIZE) {
        rc = -1;
        continue;
      }
      snprintf(p + n, NATIVE_PATH_SIZE - n, "/%s", item->d_name);
      rc |= remove_native(p);
      // Cuts `p` back to the folder's own path before the next entry, so one buffer serves every
      // level of the recursion.
      p[n] = 0;
    }
    closedir(dir);
  }
  return rmdir(p) == 0 && rc == 0 ? 0 : -1;
}

int disk_remove_tree(const char* path) {
  // Static so the recursion has NATIVE_PATH_SIZE bytes to grow each path into.
  static char p[NATIVE_PATH_SIZE];
  return native(path, p) == 0 ? remove_native(p) : -1;
}

int disk_rename(const char* from, const char* to) {
  char f[NATIVE_PATH_SIZE], t[NATIVE_PATH_SIZE];
  struct stat st;
  // rename would replace an existing file, so an existing target is refused first, as make_disk.h
  // requires.
  if (native(from, f) != 0 || native(to, t) != 0 || lstat(t, &st) == 0) return -1;
  return rename(f, t) == 0 ? 0 : -1;
}

int disk_enter(const char* path) {
  char p[NATIVE_PATH_SIZE];
  return native(path, p) == 0 && chdir(p) == 0 ? 0 : -1;
}

int disk_current(char* out, size_t size) { return getcwd(out, size) ? 0 : -1; }

int disk_program_folder(char* out, size_t size) {
  // readlink writes no terminator, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", out, size - 1);
  if (n <= 0) return -1;
  out[n] = 0;
  char* slash = strrchr(out, '/');
  if (!slash) return -1;
  *slash = 0;
  return 0;
}

int disk_is_terminal(FILE* stream) { return isatty(fileno(stream)); }

int disk_full_path(const char* path, char* out, size_t size) {
  char p[NATIVE_PATH_SIZE], folder[PATH_MAX];
  if (native(path, p) != 0) return -1;
  size_t n = strlen(p);
  while (n > 1 && p[n - 1] == '/') p[--n] = 0;
  char* slash = strrchr(p, '/');
  const char* last = slash ? slash + 1 : p;
  if (slash == p) snprintf(folder, sizeof folder, "/");
  else if (slash) *slash = 0;
  // Only the folder is resolved, because the last part need not exist: "save.dat" resolves "." and
  // "/x" resolves "/".
  if (!realpath(slash ? (slash == p ? "/" : p) : ".", folder)) return -1;
  if (!*last || strcmp(last, ".") == 0) return snprintf(out, size, "%s", folder) < int(size) ? 0 : -1;
  // No separator is added after the root, so "/x" gives "/x" and not "//x".
  return snprintf(out, size, "%s%s%s", folder, strcmp(folder, "/") ? "/" : "", last) < int(size) ? 0 : -1;
}

int disk_paths_nest(const char* a, const char* b) {
  size_t na = strlen(a), nb = strlen(b), n = na < nb ? na : nb;
  if (strncmp(a, b, n) != 0) return 0;
  const char* longer = na < nb ? b : a;
  // Equal paths nest, as does a prefix that ends at a "/" boundary: /a/b nests /a but /a/bc does
  // not. The root "/" holds every full path.
  return na == nb || longer[n] == '/' || (n == 1 && a[0] == '/');
}
