// Every copy source hashed and compared with UPDATE.SUM before the first change, so that a
// scratched disc or a damaged download stops the update while the game is still whole.
#include "source_check.h"
#include <windows.h>
#include <cstdio>
#include <cstring>
#include "file_copy.h"
#include "frame.h"
#include "path_split.h"
#include "progress_dialog.h"
#include "sum_list.h"
#include "sum_list_load.h"
#include "wide_text.h"

enum { MESSAGE_SIZE = 640 };

// Only SOURCE_AS_LISTED lets the loop in sources_as_listed go on to the next source; either other
// verdict stops the whole check there.
enum SourceVerdict { SOURCE_AS_LISTED, SOURCE_DAMAGED, SOURCE_CANCELLED };

// Reads `source` (cp932) whole into the hash, with the dialog alive; compares with the list.
static SourceVerdict check_source(const char* source, const char* list, size_t list_length,
                                  char* buffer) {
  unsigned char listed[SHA256_BYTES], digest[SHA256_BYTES];
  unsigned long long listed_size = 0, size = 0, done = 0;
  // A source that the list does not name counts as damaged, just as a missing or unreadable one
  // does.
  if (sum_list_find(list, list_length, source, listed, &listed_size) != 0) return SOURCE_DAMAGED;
  wchar_t wide[PATH_TEXT_SIZE];
  if (cp932_to_wide(source, wide, PATH_TEXT_SIZE, WIDE_NAME) < 0) return SOURCE_DAMAGED;
  HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SOURCE_DAMAGED;
  LARGE_INTEGER length;
  SourceVerdict verdict = SOURCE_DAMAGED;
  // The size must equal the listed size before any byte is hashed, so a short or grown file fails
  // without being read.
  if (GetFileSizeEx(file, &length) && (size = (unsigned long long)length.QuadPart) == listed_size &&
      sha256_begin() == 0) {
    progress_show_file(source, size);
    verdict = SOURCE_AS_LISTED;
    while (done < size) {
      // Messages are pumped before each chunk so that a Cancel press is seen before the next read.
      pump_messages();
      if (progress_cancelled()) {
        verdict = SOURCE_CANCELLED;
        break;
      }
      DWORD got = 0;
      DWORD want = size - done < COPY_CHUNK_BYTES ? (DWORD)(size - done) : (DWORD)COPY_CHUNK_BYTES;
      // A read of zero bytes before the expected size counts as damage; otherwise done would never
      // grow and the loop would never end.
      if (!ReadFile(file, buffer, want, &got, nullptr) || got == 0 || sha256_add(buffer, got) != 0) {
        verdict = SOURCE_DAMAGED;
        break;
      }
      done += got;
      // A written count of 0 leaves the running total of copied bytes unchanged and only moves the
      // file bar.
      progress_show_written(done, 0);
    }
    // sha256_end runs however the loop ended, once the hash was begun; its result only matters for
    // a source still as listed.
    bool ended = sha256_end(digest) == 0;
    if (verdict == SOURCE_AS_LISTED && (!ended || memcmp(digest, listed, SHA256_BYTES) != 0))
      verdict = SOURCE_DAMAGED;
  }
  CloseHandle(file);
  return verdict;
}

int sources_as_listed(const UpdateSteps* steps) {
  char* list = (char*)mem_alloc(SUM_LIST_MAX);
  long loaded = load_sum_list(list);
  // Without UPDATE.SUM there is nothing to compare, so the update may go on.
  if (loaded < 0) {
    mem_free(list);
    return 1;
  }
  size_t list_length = (size_t)loaded;
  char* buffer = (char*)mem_alloc(COPY_CHUNK_BYTES);
  open_progress();
  progress_clear_cancel();
  SourceVerdict verdict = SOURCE_AS_LISTED;
  // Because the loop stops at the first verdict other than as-listed, this ends up naming the
  // failing source.
  const char* failed = "";
  for (int i = 0; i < steps->count && verdict == SOURCE_AS_LISTED; i++) {
    if (steps->step[i].kind != STEP_COPY) continue;
    verdict = check_source(steps->step[i].source, list, list_length, buffer);
    failed = steps->step[i].source;
  }
  // The dialog is closed and both buffers freed before any message box is shown.
  close_progress();
  mem_free(buffer);
  mem_free(list);
  if (verdict == SOURCE_CANCELLED) {
    error_box("アップデートを中止しました。");
    return 0;
  }
  if (verdict == SOURCE_DAMAGED) {
    char message[MESSAGE_SIZE];
    snprintf(message, sizeof message,
             "ファイル[ %s ]が見つからないか、壊れています。\n"
             "アップデート用のメディアが破損しています。\n"
             "ゲームのファイルは変更されていません。",
             failed);
    error_box(message);
    return 0;
  }
  return 1;
}
