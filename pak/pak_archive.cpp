// Loading an archive for `pak` through the updater's resource sources, and the member table
// built from the directory the updater holds: names as stored, sizes as the updater's lookup
// gives them.
#include "pak_archive.h"
#include <cstdio>
#include <cstring>
#include "frame.h"
#include "named_file.h"
#include "pak_output.h"
#include "resource_lookup.h"
#include "sjis.h"

// Loads one archive at a time into this single static record. pak_open_archive reads the file's
// size and first bytes, registers the path as the updater's resource source, picks the format from
// the first 16-bit little-endian word, and builds the member table from slot 0's directory. The
// accessors below read this record or slot 0, so they mean something only between a successful
// open and the next close. pak_close_archive frees the table, zeroes the record and resets the
// sources. pak_lookup runs the updater's own lookup and maps its hit back to a member index.
static struct {
  char path[PATH_TEXT_SIZE];     // the archive open, or empty
  PakFormat format;
  int64_t size;                  // file size in bytes
  unsigned char head[PAK_HEADER_SIZE];  // first bytes: the longest header of the formats
  int head_length;               // valid bytes of head
  uint32_t declared;             // count the header declares
  PakMember* members;            // member_count entries (mem_alloc), or null
  uint32_t member_count;
} g_archive;

// Little-endian reads: byte 0 is the low byte, so the bytes 34 12 give 0x1234. In u32_at each byte
// is widened before it is shifted.
static uint16_t u16_at(const unsigned char* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }

static uint32_t u32_at(const unsigned char* bytes) {
  return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
         uint32_t(bytes[3]) << 24;
}

const char* pak_shown(const char* arg) {
  // The two buffers are used in turn, so one print call can show two results; a third call
  // overwrites the first. When pak_name_from_argument fails (negative), the argument is copied as
  // it stands.
  static char shown[2][2 * PATH_TEXT_SIZE];  // two results, used in turn
  static int next;
  char* out = shown[next];
  next ^= 1;
  if (pak_name_from_argument(arg, out, sizeof shown[0]) < 0) copy_text(out, sizeof shown[0], arg, strlen(arg));
  return out;
}

const char* pak_format_name(PakFormat format) {
  switch (format) {
    case PAK_FORMAT_ADPACK32: return "ADPACK32";
    case PAK_FORMAT_AC: return "AC";
    case PAK_FORMAT_KEYED: return "keyed";
    case PAK_FORMAT_SHORT_NAME: return "short-name";
  }
  // Reached only with a value outside the enum.
  return "?";
}

PakFormat pak_format(void) { return g_archive.format; }
const char* pak_archive_path(void) { return g_archive.path; }
int64_t pak_archive_size(void) { return g_archive.size; }
const unsigned char* pak_head(void) { return g_archive.head; }
int pak_head_length(void) { return g_archive.head_length; }
uint32_t pak_declared_count(void) { return g_archive.declared; }
const ResourceSlot* pak_slot(void) { return resource_slot(0); }
uint32_t pak_entry_count(void) { return pak_slot()->count; }
uint32_t pak_member_count(void) { return g_archive.member_count; }

const PakMember* pak_member(uint32_t index) {
  return index < g_archive.member_count ? &g_archive.members[index] : nullptr;
}

bool pak_has_end_entry(void) {
  return g_archive.format == PAK_FORMAT_ADPACK32 || g_archive.format == PAK_FORMAT_AC;
}

int64_t pak_directory_start(void) {
  switch (g_archive.format) {
    case PAK_FORMAT_ADPACK32:
    case PAK_FORMAT_AC: return PAK_HEADER_SIZE;
    case PAK_FORMAT_KEYED: return 4;
    case PAK_FORMAT_SHORT_NAME: return 2;
  }
  return 0;
}

int64_t pak_directory_end(void) {
  // The entry size depends on the format; ADPACK32 and AC share PAK_ENTRY_SIZE. The end counts the
  // entries held, not the declared count, so a cut directory ends after its last whole entry.
  int64_t entry = g_archive.format == PAK_FORMAT_KEYED ? int64_t(sizeof(KeyEntry))
                : g_archive.format == PAK_FORMAT_SHORT_NAME ? int64_t(sizeof(ShortNameEntry))
                : int64_t(PAK_ENTRY_SIZE);
  return pak_directory_start() + entry * int64_t(pak_entry_count());
}

int64_t pak_end_offset(void) {
  const ResourceSlot* slot = pak_slot();
  // The end entry is the slot's last held entry; with no entries held there is none to read.
  if (!pak_has_end_entry() || slot->count == 0) return -1;
  return source_entry_offset(slot, slot->count - 1u);
}

// "NAME    EXT" back to "NAME.EXT": the padding spaces go, the dot only with an extension.
static void short_field_name(const char* field, char* out) {
  // The field is 8 base bytes then 3 extension bytes, and trailing spaces are trimmed from each.
  // "README  TXT" gives base 6 and extension 3, so "README.TXT"; a field whose extension is all
  // spaces gets no dot.
  int base = 8, ext = 3;
  while (base > 0 && field[base - 1] == ' ') --base;
  while (ext > 0 && field[8 + ext - 1] == ' ') --ext;
  size_t n = strnlen(field, size_t(base));
  memcpy(out, field, n);
  if (ext > 0 && n == size_t(base)) {  // a zero inside the base name ends the name there
    out[n++] = '.';
    // The extension also stops at an embedded zero.
    size_t e = strnlen(field + 8, size_t(ext));
    memcpy(out + n, field + 8, e);
    n += e;
  }
  out[n] = 0;
}

// A name of at most 27 bytes (the longest field) always fits with every byte escaped.
static void make_shown_name(const char* name, char* shown) {
  size_t out = 0;
  // The loop runs only while out + 5 < PATH_TEXT_SIZE, so a four-character escape plus its
  // terminator always fits. snprintf with size 5 writes "\xNN" and a zero, and the next byte
  // overwrites that zero. Byte 0x1B becomes the four characters \x1B.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p && out + 5 < PATH_TEXT_SIZE; ++p) {
    if (*p < 0x20 || *p == 0x7F) out += size_t(snprintf(shown + out, 5, "\\x%02X", *p));
    else shown[out++] = char(*p);
  }
  shown[out] = 0;
}

static void build_members(void) {
  const ResourceSlot* slot = pak_slot();
  uint32_t count = slot->count;
  // ADPACK32 and AC directories end in an end entry that is not a member, so 3 entries held give 2
  // members.
  if (pak_has_end_entry() && count > 0) --count;
  g_archive.member_count = count;
  if (count == 0) return;
  g_archive.members = static_cast<PakMember*>(mem_alloc(count * sizeof(PakMember)));
  // The table is zeroed, so fields a format does not set stay empty: name and crc for keyed
  // members, key for named ones, and cut everywhere but ADPACK32.
  memset(g_archive.members, 0, count * sizeof(PakMember));
  for (uint32_t i = 0; i < count; ++i) {
    PakMember* m = &g_archive.members[i];
    m->named = true;
    m->offset = source_entry_offset(slot, i);
    // Size is source_member_end minus this offset, so it goes negative when the end given is lower
    // than the offset.
    m->size = source_member_end(slot, i) - int64_t(m->offset);  // the size the lookup gives
    if (slot->pak) {
      size_t n = strnlen(slot->pak[i].name, PAK_NAME_LIMIT);
      copy_text(m->name, sizeof m->name, slot->pak[i].name, n);
      // Cut when no zero occurs within PAK_NAME_LIMIT bytes: the stored field may not hold the
      // whole name.
      m->cut = n == PAK_NAME_LIMIT;
      m->crc = slot->pak[i].crc;
    } else if (slot->ac) {
      copy_text(m->name, sizeof m->name, slot->ac[i].name, strnlen(slot->ac[i].name, AC_NAME_LIMIT));
    } else if (slot->keyed) {
      // Keyed entries store only the key; the name stays empty and shown is built empty.
      m->named = false;
      m->key = slot->keyed[i].key;
    } else {
      short_field_name(slot->short_names[i].name, m->name);
    }
    make_shown_name(m->name, m->shown);
  }
}

void pak_close_archive(void) {
  mem_free(g_archive.members);
  memset(&g_archive, 0, sizeof g_archive);
  reset_resource_sources();
}

int pak_open_archive(const char* path, const char** reason) {
  // Any earlier archive is closed first, so a failed open leaves nothing loaded.
  pak_close_archive();
  *reason = nullptr;
  FILE* file = open_named_file(path, "rb");
  if (!file) {
    *reason = "cannot be opened";
    return -1;
  }
  g_archive.size = named_file_size(file);
  // head_length counts the header bytes actually read; a file shorter than the buffer leaves fewer
  // valid bytes.
  g_archive.head_length = int(fread(g_archive.head, 1, sizeof g_archive.head, file));
  fclose(file);
  // A negative size means the file could not be measured; with fewer than two bytes there is no
  // format word to read.
  if (g_archive.size < 0 || g_archive.head_length < 2) {
    *reason = "is shorter than two bytes: no directory format";
    return -1;
  }
  if (add_archive_source(path) != 0) {
    *reason = "has a path too long for the updater (259 bytes at most)";
    return -1;
  }
  copy_text(g_archive.path, sizeof g_archive.path, path, strlen(path));
  // Any word that is not one of the three named words is taken as a short-name entry count, so
  // every readable file gets a format. Whether the file really fits that format is judged later by
  // pak_damage.
  uint16_t word = u16_at(g_archive.head);
  if (word == ARCHIVE_WORD_PAK || word == ARCHIVE_WORD_AC) {
    g_archive.format = word == ARCHIVE_WORD_PAK ? PAK_FORMAT_ADPACK32 : PAK_FORMAT_AC;
    // The declared count is the u32 at bytes 12-15, and is 0 when fewer than 16 bytes were read.
    g_archive.declared = g_archive.head_length >= 16 ? u32_at(g_archive.head + 12) : 0;
  } else if (word == ARCHIVE_WORD_KEYED) {
    g_archive.format = PAK_FORMAT_KEYED;
    // The keyed count is the u16 at bytes 2-3, and is 0 when fewer than four bytes were read.
    g_archive.declared = g_archive.head_length >= 4 ? u16_at(g_archive.head + 2) : 0;
  } else {
    g_archive.format = PAK_FORMAT_SHORT_NAME;
    g_archive.declared = word;
  }
  build_members();
  return 0;
}

ArchiveDamage pak_damage(char* text, size_t size) {
  int64_t needed = 0;
  // archive_damage sets needed to the bytes the directory and data would take; the messages
  // compare it with the file size.
  ArchiveDamage damage = archive_damage(pak_slot(), &needed);
  text[0] = 0;
  if (damage == ARCHIVE_UNKNOWN)
    snprintf(text, size,
             "not an archive of a known format: its first bytes name none, and read as a "
             "short-name directory it would need %lld bytes, the file has %lld",
             (long long)needed, (long long)g_archive.size);
  else if (damage == ARCHIVE_CUT)
    snprintf(text, size, "cut at byte %lld: its %s directory and data need %lld bytes",
             (long long)g_archive.size, pak_format_name(g_archive.format), (long long)needed);
  return damage;
}

long pak_lookup(const char* name, char looked_up[PATH_TEXT_SIZE]) {
  // looked_up gets the base name and extension of the request after strip_at_prefix, and is filled
  // even when the lookup misses.
  const char* request = strip_at_prefix(name);
  PathParts parts;
  split_path(request, &parts);
  size_t base = strlen(parts.base);
  copy_text(looked_up, PATH_TEXT_SIZE, parts.base, base);
  copy_text(looked_up + strlen(looked_up), PATH_TEXT_SIZE - strlen(looked_up), parts.ext,
            strlen(parts.ext));
  if (!lookup_in_slot(request, 0)) return -1;
  // The hit's offset and length name the entry; among entries that share them (empty
  // members), the one whose stored name is the request's.
  uint32_t offset = pending_resource_offset();
  int64_t length = resource_length();
  // The first entry matching the offset and length is the fallback when none of them carries the
  // request's name, as with keyed members. For example, two empty members at offset 500 with size
  // 0 are told apart by the sjis_icompare name test.
  long first = -1;
  for (uint32_t i = 0; i < g_archive.member_count; ++i) {
    const PakMember* m = &g_archive.members[i];
    if (m->offset != offset || m->size != length) continue;
    if (first < 0) first = long(i);
    if (m->named && sjis_icompare(m->name, looked_up) == 0) return long(i);
  }
  return first;
}
