// The game folder's table: a fixed array searched linearly with the updater's own
// case-insensitive Shift-JIS comparison.
#include "game_folder.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "sjis.h"

// The hash of a name as sjis_icompare sees it: "a"-"z" folded, a double-byte character by its
// upper-case code, a lone lead byte at the end dropped.
static uint32_t folded_hash(const char* name) {
  // 32-bit FNV-1a over folded codes: names that sjis_icompare calls equal must hash alike, or a
  // lookup would start probing in the wrong place and miss.
  uint32_t hash = 2166136261u;
  for (const unsigned char* p = (const unsigned char*)name; *p; p++) {
    unsigned code = *p;
    if (is_sjis_lead_byte(*p)) {
      // Without this break the p++ below would step onto the terminator and the loop's own p++
      // past it.
      if (!p[1]) break;
      // Adding 0x10000 keeps a double-byte code apart from every single byte value 0 to 255.
      code = sjis_upper_double(uint16_t(p[0] << 8 | p[1])) + 0x10000u;
      p++;
    } else if (code >= 'A' && code <= 'Z') {
      code += 'a' - 'A';
    }
    hash = (hash ^ code) * 16777619u;
  }
  return hash;
}

void name_index_clear(NameIndex* index) { memset(index->slot, 0, sizeof index->slot); }

void name_index_add(NameIndex* index, const char* name, int at) {
  // The mask works because NAME_INDEX_SIZE is a power of two. game_put adds at most GAME_ENTRY_MAX
  // names into twice as many slots, so a free slot always exists and this probe ends.
  uint32_t h = folded_hash(name) & (NAME_INDEX_SIZE - 1);
  while (index->slot[h]) h = (h + 1) & (NAME_INDEX_SIZE - 1);
  // Stored plus one so that 0 can mean a free slot.
  index->slot[h] = at + 1;
}

int name_index_find(const NameIndex* index, const GameEntry* entries, const char* name) {
  // Entries with an empty name are never indexed, so they cannot be found here.
  if (!name[0]) return -1;
  // Probing stops at the first free slot; nothing is ever deleted from the index (game_remove
  // rebuilds it), so no chain has a hole.
  for (uint32_t h = folded_hash(name) & (NAME_INDEX_SIZE - 1); index->slot[h];
       h = (h + 1) & (NAME_INDEX_SIZE - 1)) {
    int at = index->slot[h] - 1;
    if (sjis_icompare(entries[at].name, name) == 0) return at;
  }
  return -1;
}

int name_index_find_like(const NameIndex* index, const GameEntry* entries, int count,
                         const GameEntry* like) {
  // An unnamed entry is matched by its exact UTF-8 form, scanning only entries that are unnamed
  // too.
  if (like->name[0]) return name_index_find(index, entries, like->name);
  for (int i = 0; i < count; i++)
    if (!entries[i].name[0] && strcmp(entries[i].shown, like->shown) == 0) return i;
  return -1;
}

static struct {
  GameEntry entry[GAME_ENTRY_MAX];
  int count;
  int truncated;  // 1 once an entry did not fit
  NameIndex index;  // the entries with a name
} game;

void game_folder_reset(void) {
  game.count = 0;
  game.truncated = 0;
  name_index_clear(&game.index);
}

GameEntry* game_find(const char* name) {
  int at = name_index_find(&game.index, game.entry, name);
  return at >= 0 ? &game.entry[at] : nullptr;
}

GameEntry* game_find_like(const GameEntry* like) {
  int at = name_index_find_like(&game.index, game.entry, game.count, like);
  return at >= 0 ? &game.entry[at] : nullptr;
}

int game_put(const char* name, const char* shown, uint32_t attributes, uint64_t size,
             uint64_t hash) {
  // An empty name is never found, so each put with one appends a new entry, even when the same
  // shown name is already stored.
  GameEntry* entry = game_find(name);
  if (!entry) {
    if (game.count >= GAME_ENTRY_MAX) {
      game.truncated = 1;
      return 1;
    }
    entry = &game.entry[game.count];
    if (name[0]) name_index_add(&game.index, name, game.count);
    game.count++;
  }
  // The new spelling replaces the old; it folds to the same hash, so the entry's index slot stays
  // valid.
  snprintf(entry->name, sizeof entry->name, "%s", name);
  snprintf(entry->shown, sizeof entry->shown, "%s", shown);
  entry->attributes = attributes;
  entry->size = size;
  entry->hash = hash;
  return 0;
}

void game_remove(const char* name) {
  GameEntry* entry = game_find(name);
  if (!entry) return;
  int index = (int)(entry - game.entry);
  // The order is kept: removing entry 3 of 10 moves entries 4 to 9 down to 3 to 8.
  memmove(&game.entry[index], &game.entry[index + 1],
          (size_t)(game.count - index - 1) * sizeof(GameEntry));
  game.count--;
  name_index_clear(&game.index);  // the entries after it moved: index them anew
  for (int i = 0; i < game.count; i++)
    if (game.entry[i].name[0]) name_index_add(&game.index, game.entry[i].name, i);
}

int game_entry_count(void) { return game.count; }
// `index` must lie in 0 to game_entry_count() - 1; nothing here checks it.
const GameEntry* game_entry(int index) { return &game.entry[index]; }
int game_folder_truncated(void) { return game.truncated; }

int game_shown_compare(const char* a, const char* b) {
  const unsigned char* x = (const unsigned char*)a;
  const unsigned char* y = (const unsigned char*)b;
  for (;; x++, y++) {
    // Only ASCII letters are raised, so "aa" sorts before "a_": 'A' (65) is below '_' (95).
    int cx = *x >= 'a' && *x <= 'z' ? *x - 32 : *x;
    int cy = *y >= 'a' && *y <= 'z' ? *y - 32 : *y;
    // Ends at the first difference or when both strings end; a name that is a prefix of another
    // sorts first, its 0 being the smallest byte.
    if (cx != cy || !cx) return cx - cy;
  }
}

static int compare_shown(const void* a, const void* b) {
  // qsort sorts entry indices, looking each one up in the table; entries with equal shown names
  // come out in no fixed order.
  return game_shown_compare(game.entry[*(const int*)a].shown, game.entry[*(const int*)b].shown);
}

void game_sorted_order(int* order) {
  for (int i = 0; i < game.count; i++) order[i] = i;
  qsort(order, (size_t)game.count, sizeof *order, compare_shown);
}

uint64_t content_hash(uint64_t hash, const void* data, size_t size) {
  const unsigned char* p = (const unsigned char*)data;
  // One FNV-1a step per byte; passing the returned hash to the next call over the following bytes
  // gives the same result as one call over all of them.
  for (size_t i = 0; i < size; i++) hash = (hash ^ p[i]) * 0x100000001B3ull;
  return hash;
}

int content_hash_file(FILE* file, uint64_t* size, uint64_t* hash) {
  // Read 32 KiB at a time; the buffer is shared by every call.
  static char buffer[32768];
  *size = 0;
  *hash = CONTENT_HASH_START;
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
    *size += got;
    *hash = content_hash(*hash, buffer, got);
  }
  // fread's 0 means either end of file or an error; ferror tells which, the figures covering what
  // was read either way.
  return ferror(file) ? -1 : 0;
}
