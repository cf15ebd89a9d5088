// The two game folders medium-make compares, kept apart from the dry run's table
// (game_folder.h): each scan fills that table, and a copy of it is kept here as the old or
// the new folder.
#pragma once
#include "game_folder.h"

enum GameTree { TREE_OLD, TREE_NEW, TREE_COUNT };

// Copies the game folder's table as it stands into `tree`.
void keep_tree(GameTree tree);
// Puts `tree` back into the game folder's table.
void restore_tree(GameTree tree);

int tree_count(GameTree tree);
const GameEntry* tree_entry(GameTree tree, int index);
int tree_truncated(GameTree tree);

// The index of the entry named `entry`'s name in `tree` (cp932 without regard to letter case,
// as Windows finds names; a name cp932 cannot hold by its UTF-8 form), or -1.
int tree_find(GameTree tree, const GameEntry* entry);
// The index of the entry named `name` (cp932) in `tree`, or -1.
int tree_find_name(GameTree tree, const char* name);
