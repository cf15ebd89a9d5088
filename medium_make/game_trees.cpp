// The kept folders: two fixed tables the size of the game folder's.
#include "game_trees.h"

// One snapshot per GameTree: a copy of the game folder's entries and truncation count, with a name
// index that points into this copy.
static struct {
  GameEntry entry[GAME_ENTRY_MAX];
  int count;
  int truncated;
  NameIndex index;
} trees[TREE_COUNT];

// Entries with an empty name are copied but not indexed, so tree_find_name never returns them,
// though tree_entry still does.
void keep_tree(GameTree tree) {
  trees[tree].count = game_entry_count();
  trees[tree].truncated = game_folder_truncated();
  name_index_clear(&trees[tree].index);
  for (int i = 0; i < trees[tree].count; i++) {
    trees[tree].entry[i] = *game_entry(i);
    if (trees[tree].entry[i].name[0]) name_index_add(&trees[tree].index, trees[tree].entry[i].name, i);
  }
}

// Rebuilds the game folder from a reset by putting each kept entry back in its kept order.
void restore_tree(GameTree tree) {
  game_folder_reset();
  for (int i = 0; i < trees[tree].count; i++) {
    const GameEntry* e = &trees[tree].entry[i];
    game_put(e->name, e->shown, e->attributes, e->size, e->hash);
  }
}

int tree_count(GameTree tree) { return trees[tree].count; }
// No range check: index must lie below tree_count of the same tree.
const GameEntry* tree_entry(GameTree tree, int index) { return &trees[tree].entry[index]; }
int tree_truncated(GameTree tree) { return trees[tree].truncated; }

int tree_find_name(GameTree tree, const char* name) {
  return name_index_find(&trees[tree].index, trees[tree].entry, name);
}

int tree_find(GameTree tree, const GameEntry* entry) {
  return name_index_find_like(&trees[tree].index, trees[tree].entry, trees[tree].count, entry);
}
