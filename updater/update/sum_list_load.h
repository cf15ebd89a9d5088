// The medium's sum list UPDATE.SUM, read through the updater's resource lookup (a plain file
// beside the updater, the UPDATE folder or UPDATE.PAK), for the updater's check of its sources
// and medium-check's dry run.
#pragma once
#include <cstddef>

enum { SUM_LIST_MAX = 1 << 18 };  // bytes read; a list of eleven sources is far less

// Reads UPDATE.SUM into `list` (SUM_LIST_MAX bytes): its length, or -1 when the update has no
// sum list.
long load_sum_list(char* list);
