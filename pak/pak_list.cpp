// Listing the open archive. Names are cp932 in the archive and UTF-8 on the way out; in JSON
// a name that is not valid cp932 keeps U+FFFD where its bytes were.
#include "pak_list.h"
#include <cstring>
#include "console_text.h"
#include "frame.h"
#include "pak_archive.h"
#include "pak_output.h"

// Lists the open archive as one JSON document or as an aligned table. pak_list_archive refuses
// only an archive of unknown format; a cut one is still listed, and the table then ends with the
// damage text. Each member shows its index, offset and size, plus the name, key or CRC its format
// stores. The end entry's offset follows the members when it is held.
static void list_json(FILE* out) {
  PakFormat format = pak_format();
  console_write_utf8(out, "{\"archive\": ");
  console_write_json_string(out, pak_shown(pak_archive_path()));
  console_print(out, ", \"format\": \"%s\", \"size\": %lld, \"declared_entries\": %u, \"members\": [",
                pak_format_name(format), (long long)pak_archive_size(), pak_declared_count());
  for (uint32_t i = 0; i < pak_member_count(); ++i) {
    const PakMember* m = pak_member(i);
    // Each member object after the first is preceded by a comma.
    console_print(out, "%s\n  {\"index\": %u, \"name\": ", i ? "," : "", i);
    if (m->named) console_write_json_string(out, m->name);
    else console_write_utf8(out, "null");
    if (format == PAK_FORMAT_KEYED) console_print(out, ", \"key\": \"%08X\"", m->key);
    if (format == PAK_FORMAT_ADPACK32)
      console_print(out, ", \"crc\": \"%04X\", \"name_cut\": %s", m->crc, m->cut ? "true" : "false");
    // A negative size, where the data would end before it starts, is written as null.
    if (m->size < 0) console_print(out, ", \"offset\": %u, \"size\": null}", m->offset);
    else console_print(out, ", \"offset\": %u, \"size\": %lld}", m->offset, (long long)m->size);
  }
  console_write_utf8(out, pak_member_count() ? "\n]" : "]");
  if (pak_end_offset() >= 0) console_print(out, ", \"end_offset\": %lld", (long long)pak_end_offset());
  console_write_utf8(out, "}\n");
}

// A member's size as the lookup gives it, or "?" when its data would end before it starts.
static const char* size_text(const PakMember* m, char* out, size_t size) {
  if (m->size < 0) snprintf(out, size, "?");
  else snprintf(out, size, "%lld", (long long)m->size);
  return out;
}

// "  (runs past the end)" for a member whose data would pass the file's end.
static const char* past_end_mark(const PakMember* m) {
  // A negative size counts as 0, so the mark depends on the offset and on offset plus size. Offset
  // 900 with size 200 in a 1000-byte file ends at 1100 and is marked.
  int64_t end = int64_t(m->offset) + (m->size > 0 ? m->size : 0);
  return int64_t(m->offset) > pak_archive_size() || end > pak_archive_size() ? "  (runs past the end)" : "";
}

static void list_table(FILE* out) {
  PakFormat format = pak_format();
  console_print(out, "%s: %s, %u members, %lld bytes\n", pak_shown(pak_archive_path()), pak_format_name(format),
                pak_member_count(), (long long)pak_archive_size());
  if (format == PAK_FORMAT_ADPACK32) console_print(out, "%7s %10s %10s  %-4s  %s\n", "#", "offset", "size", "crc", "name");
  else console_print(out, "%7s %10s %10s  %s\n", "#", "offset", "size", format == PAK_FORMAT_KEYED ? "key" : "name");
  for (uint32_t i = 0; i < pak_member_count(); ++i) {
    const PakMember* m = pak_member(i);
    char size[24];
    size_text(m, size, sizeof size);
    if (format == PAK_FORMAT_ADPACK32)
      console_print(out, "%7u %10u %10s  %04X  %s%s%s\n", i, m->offset, size, m->crc, m->shown,
                    m->cut ? "...  (name cut to 25 bytes)" : "", past_end_mark(m));
    else if (format == PAK_FORMAT_KEYED)
      console_print(out, "%7u %10u %10s  %08X%s\n", i, m->offset, size, m->key, past_end_mark(m));
    else
      console_print(out, "%7u %10u %10s  %s%s\n", i, m->offset, size, m->shown, past_end_mark(m));
  }
  if (pak_end_offset() >= 0) console_print(out, "%7s %10lld\n", "end", (long long)pak_end_offset());
  char damage[256];
  // Only a cut archive can reach this point, since an unknown format is refused before listing.
  if (pak_damage(damage, sizeof damage) == ARCHIVE_CUT)
    console_print(out, "(the archive is damaged: %s; see pak test)\n", damage);
}

int pak_list_archive(FILE* out, FILE* err, bool json) {
  char damage[256];
  // Returns 1 and writes nothing to out.
  if (pak_damage(damage, sizeof damage) == ARCHIVE_UNKNOWN) {
    console_print(err, "pak: %s is damaged: %s; see pak test\n", pak_shown(pak_archive_path()), damage);
    return 1;
  }
  if (json) list_json(out);
  else list_table(out);
  return 0;
}
