// Names in another letter case (Linux): the updater's own part-by-part resolution, as Windows
// finds names.
#include <dirent.h>
#include <sys/stat.h>
#include <string>
#include <vector>
#include <cstring>
#include "named_file.h"
#include "path_split.h"
#include "plain_name.h"
#include "sjis.h"

enum { NATIVE_SIZE = 4096 };

// When the path opens as it stands, nothing is in another case and the function says false;
// otherwise it resolves the path part by part with resolve_named_path and accepts only a regular
// file, so a folder or a missing name also gives false.
bool plain_name_in_other_case(const char* path, char* found, size_t size) {
  char native[NATIVE_SIZE];
  struct stat st;
  if (posix_path(path, native, sizeof native) == 0 && stat(native, &st) == 0) return false;
  if (!resolve_named_path(path, native, sizeof native, found, size) || stat(native, &st) != 0 ||
      !S_ISREG(st.st_mode))
    return false;
  // Found in the same spelling (in UTF-8 on disk, as Linux writes the names): no other case.
  for (const char *a = path, *b = found;; a++, b++) {
    // Separators compare alike, so "A/b" and "A\b" count as one spelling; "readme.txt" found on
    // disk as "ReadMe.txt" differs at the first letter and gives true, while a byte-for-byte match
    // reaches both terminators and gives false.
    char x = *a == '/' ? '\\' : *a, y = *b == '/' ? '\\' : *b;
    if (x != y) return true;
    if (!x) return false;
  }
}

// Resolves in any letter case like the file lookup, so "UPDATE" names the folder "Update" as well;
// only a folder that resolves and stats as a directory gives true.
bool plain_is_folder(const char* path) {
  char native[NATIVE_SIZE], spelled[2 * PATH_TEXT_SIZE];
  struct stat st;
  return resolve_named_path(path, native, sizeof native, spelled, sizeof spelled) &&
         stat(native, &st) == 0 && S_ISDIR(st.st_mode);
}

void plain_case_twins(const char* folder, void (*report)(const char*, const char*, const char*)) {
  char native[NATIVE_SIZE], spelled[2 * PATH_TEXT_SIZE];
  // An empty folder stands for the current directory as the medium's top; a folder that does not
  // resolve reports nothing.
  if (folder[0] && !resolve_named_path(folder, native, sizeof native, spelled, sizeof spelled))
    return;
  DIR* dir = opendir(folder[0] ? native : ".");
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
      names.push_back(entry->d_name);
  closedir(dir);
  // Each unordered pair is compared once (j > i), so 4 names take 6 comparisons; the two names go
  // to `report` in byte order, smaller first, so the finding does not depend on readdir's order.
  for (size_t i = 0; i < names.size(); ++i)
    for (size_t j = i + 1; j < names.size(); ++j)
      if (sjis_icompare(names[i].c_str(), names[j].c_str()) == 0)
        report(folder, names[i] < names[j] ? names[i].c_str() : names[j].c_str(),
               names[i] < names[j] ? names[j].c_str() : names[i].c_str());
}
