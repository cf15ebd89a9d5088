// Path splitting with double-byte awareness: a trail byte equal to "\", "/" or "." never
// counts as a separator or a dot.
#include "path_split.h"
#include <cstring>
#include "sjis.h"

// Copies min(src_len, size - 1) bytes, so `size` must be at least 1. Example: size 260 and src_len
// 300 copy 259 bytes, with the terminator at dst[259].
size_t copy_text(char* dst, size_t size, const char* src, size_t src_len) {
  size_t n = src_len < size - 1 ? src_len : size - 1;
  memcpy(dst, src, n);
  dst[n] = 0;
  return n;
}

static int is_separator(unsigned char c) { return c == '\\' || c == '/'; }

// Example: "C:\game\data.pak" has start 2, its last separator at 7 (dir_end 8) and its last dot at
// 12, giving drive "C:", dir "\game\", base "data" and ext ".pak".
void split_path(const char* path, PathParts* parts) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(path);
  size_t len = strlen(path);
  size_t start = 0;
  if (len >= 2 && p[1] == ':') start = 2;
  copy_text(parts->drive, sizeof parts->drive, path, start);

  // One walk finds the last separator and the last dot, stepping over double-byte characters.
  size_t dir_end = start;  // index just past the last separator
  size_t last_dot = len;   // len: no dot seen after the directory
  for (size_t i = start; i < len;) {
    // A lead byte with a byte after it is skipped together with its trail byte, so a trail "\" or
    // "." is never seen. A lone lead byte at the very end counts as a single byte.
    if (is_sjis_lead_byte(p[i]) && i + 1 < len) {
      i += 2;
      continue;
    }
    if (is_separator(p[i])) {
      dir_end = i + 1;
      // A separator forgets earlier dots, so "a.b\c" gives base "c" and an empty ext.
      last_dot = len;
    } else if (p[i] == '.') {
      last_dot = i;
    }
    ++i;
  }
  copy_text(parts->dir, sizeof parts->dir, path + start, dir_end - start);
  // With no dot after the directory, last_dot is len and ext is empty; ".profile" gives an empty
  // base and the whole name as ext.
  copy_text(parts->base, sizeof parts->base, path + dir_end, last_dot - dir_end);
  copy_text(parts->ext, sizeof parts->ext, path + last_dot, len - last_dot);
}

int ends_with_separator(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int last_is_separator = 0;
  while (*p) {
    if (is_sjis_lead_byte(*p) && p[1]) {
      last_is_separator = 0;
      p += 2;
      continue;
    }
    last_is_separator = is_separator(*p);
    ++p;
  }
  return last_is_separator;
}

int posix_path(const char* path, char* out, size_t size) {
  size_t len = strlen(path);
  // A path that is too long returns -1 with `out` untouched. Otherwise each byte maps to one byte,
  // so `out` holds exactly len bytes and the terminator.
  if (len >= size) return -1;
  for (size_t i = 0; i < len; ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (is_sjis_lead_byte(c) && i + 1 < len) {
      out[i] = path[i];
      out[i + 1] = path[i + 1];
      ++i;
      continue;
    }
    out[i] = c == '\\' ? '/' : path[i];
  }
  out[len] = 0;
  return 0;
}

int refused_in_windows_name(unsigned char c) {
  return c < 0x20 || (c && strchr("<>:\"|?*", c) != nullptr);
}

// 1 when the part `part` (`length` bytes) names a device: its stem before the first "." with
// trailing spaces dropped is a device name, in any letter case.
static int is_device_part(const char* part, size_t length) {
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  size_t stem = 0;
  while (stem < length && part[stem] != '.') stem++;
  while (stem && part[stem - 1] == ' ') stem--;
  // CONOUT$, the longest listed device, has 7 letters, so a longer stem is no device and `upper`
  // cannot overflow. Example: "con .txt" has the stem "con ", which becomes "CON" once the space
  // goes.
  char upper[8];
  if (stem >= sizeof upper) return 0;
  for (size_t i = 0; i < stem; i++)
    upper[i] = part[i] >= 'a' && part[i] <= 'z' ? (char)(part[i] - 'a' + 'A') : part[i];
  upper[stem] = 0;
  for (const char* device : devices)
    if (strcmp(upper, device) == 0) return 1;
  // Only a single digit 1-9 counts: "COM10" (stem 5) and "LPT0" both give 0.
  return stem == 4 && (strncmp(upper, "COM", 3) == 0 || strncmp(upper, "LPT", 3) == 0) &&
         upper[3] >= '1' && upper[3] <= '9';
}

// The answers come in this order: no non-empty part, then an empty, "." or ".." last part, then a
// device in any part, then a refused byte. Bytes of double-byte characters are never tested.
// Example: "data\nul.txt" gives TARGET_DEVICE.
TargetFault target_fault(const char* name) {
  const unsigned char* p = (const unsigned char*)name;
  const char* part = name;
  int parts = 0, refused = 0, device = 0, dots = 0;
  for (;; p++) {
    int end = *p == 0 || *p == '\\' || *p == '/';
    if (end) {
      size_t length = (size_t)((const char*)p - part);
      if (length) parts++;
      device |= is_device_part(part, length);
      dots = (length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.');
      if (*p == 0) {
        if (!parts) return TARGET_NO_NAME;
        if (length == 0 || dots) return TARGET_FOLDER_FORM;
        break;
      }
      part = (const char*)p + 1;
      continue;
    }
    if (is_sjis_lead_byte(*p) && p[1]) {
      p++;
      continue;
    }
    refused |= refused_in_windows_name(*p);
  }
  if (device) return TARGET_DEVICE;
  return refused ? TARGET_REFUSED_CHARACTER : TARGET_WRITABLE;
}

// Each named part adds 1 to depth and each ".." takes 1 away; "." and empty parts count nothing.
// Going below 0 at any point is PLACE_CLIMBS: "a\..\..\b" goes 1, 0, -1.
PlaceFault place_fault(const char* name) {
  if (name[0] == '\\' || name[0] == '/') return PLACE_ABSOLUTE;
  if (name[0] && !is_sjis_lead_byte((unsigned char)name[0]) && name[1] == ':') return PLACE_DRIVE;
  int depth = 0;
  const char* part = name;
  for (const unsigned char* p = (const unsigned char*)name;; p++) {
    if (*p == 0 || *p == '\\' || *p == '/') {
      size_t length = (size_t)((const char*)p - part);
      if (length == 2 && part[0] == '.' && part[1] == '.') {
        if (--depth < 0) return PLACE_CLIMBS;
      } else if (length && !(length == 1 && part[0] == '.')) {
        depth++;
      }
      if (*p == 0) break;
      part = (const char*)p + 1;
      continue;
    }
    if (is_sjis_lead_byte(*p) && p[1]) p++;
  }
  return PLACE_INSIDE;
}

int is_copy_temp_name(const char* name) {
  // 17 = 7 prefix bytes + 6 upper-case hex digits + 4 suffix bytes, so the suffix starts at 13.
  // Example: "~upkit-0A1B2C.tmp" gives 1, while lower-case digits give 0.
  static const char prefix[] = "~upkit-", suffix[] = ".tmp";
  if (strlen(name) != COPY_TEMP_NAME_CHARS || strncmp(name, prefix, 7) != 0 ||
      strcmp(name + 13, suffix) != 0)
    return 0;
  for (int i = 7; i < 13; i++)
    if (!strchr("0123456789ABCDEF", name[i])) return 0;
  return 1;
}

const char* target_fault_text(TargetFault fault) {
  switch (fault) {
    case TARGET_NO_NAME:
      return "no file name";
    case TARGET_FOLDER_FORM:
      return "names a folder, not a file (a trailing separator, \".\" or \"..\")";
    case TARGET_DEVICE:
      return "a device name (CON, PRN, AUX, NUL, COMn, LPTn), with or without an extension";
    case TARGET_REFUSED_CHARACTER:
      return "a character Windows refuses in a file name (< > : \" | ? * or a control byte)";
    default:
      return "";
  }
}
