// POSIX file opening: "\" becomes "/" (a trail byte 0x5C stays), names keep their bytes; a
// name that is not there as it stands is found in another letter case, as Windows finds it.
#include <dirent.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>
#include "named_file.h"
#include "path_split.h"
#include "sjis.h"
#include "utf8_text.h"

// Walks `path` one part at a time, growing `native` from "." by each part found. A part that stats
// as spelled is kept; otherwise the directory is scanned for an entry equal under sjis_icompare,
// as raw bytes or after UTF-8 to cp932 conversion. Example: "data\Foo.txt" against disk
// "DATA/foo.TXT" gives native "./DATA/foo.TXT" and spelled "DATA\foo.TXT".
bool resolve_named_path(const char* path, char* native, size_t native_size, char* spelled,
                        size_t spelled_size) {
  snprintf(native, native_size, ".");
  if (spelled_size) spelled[0] = 0;
  const char* part = path;
  for (const unsigned char* p = (const unsigned char*)path;; p++) {
    bool end = *p == 0;
    if (!end && *p != '\\' && *p != '/') {
      // A lead byte takes its trail byte along, so a 0x5C trail byte is never taken for a
      // separator.
      if (is_sjis_lead_byte(*p) && p[1]) p++;
      continue;
    }
    char name[2 * PATH_TEXT_SIZE];
    snprintf(name, sizeof name, "%.*s", int((const char*)p - part), part);
    part = (const char*)p + 1;
    // Empty parts, from doubled or trailing separators, and "." add nothing to either path.
    if (name[0] && strcmp(name, ".") != 0) {
      char candidate[4096], found[2 * PATH_TEXT_SIZE], found_cp932[2 * PATH_TEXT_SIZE];
      snprintf(candidate, sizeof candidate, "%s/%s", native, name);
      struct stat st;
      // ".." is passed on without a stat or a directory scan.
      if (strcmp(name, "..") == 0 || stat(candidate, &st) == 0) {
        snprintf(found, sizeof found, "%s", name);
        snprintf(found_cp932, sizeof found_cp932, "%s", name);
      } else {
        DIR* dir = opendir(native);
        if (!dir) return false;
        found[0] = 0;
        // A name on disk in cp932 bytes, or in UTF-8 as Linux tools and unpackers write it.
        while (const dirent* entry = readdir(dir)) {
          char as_cp932[2 * PATH_TEXT_SIZE];
          if (sjis_icompare(entry->d_name, name) == 0 ||
              (utf8_to_cp932(entry->d_name, as_cp932, sizeof as_cp932) >= 0 &&
               sjis_icompare(as_cp932, name) == 0)) {
            snprintf(found, sizeof found, "%s", entry->d_name);
            // `spelled` gets the cp932 form: the raw entry name when it matched as bytes, else its
            // converted text.
            snprintf(found_cp932, sizeof found_cp932, "%s",
                     sjis_icompare(entry->d_name, name) == 0 ? entry->d_name : as_cp932);
            break;
          }
        }
        closedir(dir);
        if (!found[0]) return false;
        snprintf(candidate, sizeof candidate, "%s/%s", native, found);
      }
      snprintf(native, native_size, "%s", candidate);
      // A backslash goes only between parts, so `spelled` never begins with one.
      size_t n = strlen(spelled);
      snprintf(spelled + n, spelled_size - n, "%s%s", n ? "\\" : "", found_cp932);
    }
    if (end) return true;
  }
}

FILE* open_named_file(const char* path, const char* mode) {
  char native[4096];
  char native_mode[8];
  size_t n = 0;
  // Every 't' is dropped and at most seven other characters are kept, so "rt" opens as "r", which
  // POSIX streams read as binary.
  for (const char* m = mode; *m && n + 1 < sizeof native_mode; ++m) {
    if (*m != 't') native_mode[n++] = *m;
  }
  native_mode[n] = 0;
  if (posix_path(path, native, sizeof native) != 0) return nullptr;
  FILE* stream = fopen(native, native_mode);
  // The letter-case search runs only when the exact name is missing, and only for relative names.
  if (!stream && errno == ENOENT && path[0] != '/' && path[0] != '\\') {
    char spelled[2 * PATH_TEXT_SIZE];
    if (resolve_named_path(path, native, sizeof native, spelled, sizeof spelled))
      stream = fopen(native, native_mode);
  }
  if (!stream) return nullptr;
  struct stat st;
  // fopen can open a directory for reading, so anything but a regular file is closed and refused.
  if (fstat(fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) {  // Windows opens no folders
    fclose(stream);
    return nullptr;
  }
  return stream;
}

int64_t named_file_size(FILE* stream) {
  struct stat st;
  // The size comes from the open descriptor, not from the stream's position.
  if (fstat(fileno(stream), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}
