// copy_file: the data goes in 32 KiB chunks through one buffer into a temporary file in the
// target's folder, with the message pump run before every chunk so that the progress dialog
// and its Cancel button stay alive, and flushed to disk every 8 MiB so that the last flush is
// short. Only a complete copy, with the source's file times and attributes and flushed to disk,
// replaces the target; any failure removes the temporary file and leaves an existing target
// untouched. Both files are handled through their handles: one name lookup each for the
// source and the temporary file, and one for the rename. Names reach Windows through the
// wide-character functions.
#include "file_copy.h"
#include <cstdio>
#include <cstring>
#include <cwchar>
#include "frame.h"
#include "path_split.h"
#include "wide_text.h"

enum {
  // A relative target or a "\\?\UNC\" form can make the temporary path longer than any
  // path the copy is given.
  TEMP_PATH_CHARS = 1024,
  TEMP_ATTEMPTS = 100,  // names tried before giving up
  // The attributes a copy takes over from its source.
  TAKEN_ATTRIBUTES = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED
};

static struct {
  CopyFaultHook hook;  // tests only: decides the fate of each system call
  unsigned serial;     // varies the temporary names within one run
  // The copy in progress, kept here so that copy_system_end can clean up when the program
  // ends in the middle of it (a quit message met by the pump between two chunks).
  HANDLE from, to;                // source and temporary file while open
  wchar_t temp[TEMP_PATH_CHARS];  // the temporary file while it exists, else empty
  int temp_attributes_set;        // 1 once it may have been made read-only
  const wchar_t* lifted_target;   // a read-only target whose attribute is lifted for the rename
  DWORD lifted_attributes;        // its attributes before
  BY_HANDLE_FILE_INFORMATION source;  // size, times and attributes of the source
} copier;

void set_copy_fault_hook(CopyFaultHook hook) { copier.hook = hook; }

static CopyFault ask(CopyCall call) { return copier.hook ? copier.hook(call) : COPY_RUN; }

static HANDLE open_source(const wchar_t* path) {
  if (ask(COPY_CALL_OPEN_SOURCE) != COPY_RUN) return INVALID_HANDLE_VALUE;
  // Read sharing only: nobody can change the file while it is copied.
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Characters of `path` up to and including its last separator (or the colon of "C:name").
static int folder_length(const wchar_t* path) {
  int length = 0;
  for (int i = 0; path[i]; i++)
    if (path[i] == L'\\' || path[i] == L'/' || (i == 1 && path[i] == L':')) length = i + 1;
  return length;
}

// `path` in the "\\?\" form, which the file functions take beyond MAX_PATH; false when it
// does not fit `size`.
static bool long_form(const wchar_t* path, wchar_t* out, size_t size) {
  wchar_t full[TEMP_PATH_CHARS];
  DWORD length = GetFullPathNameW(path, TEMP_PATH_CHARS, full, nullptr);
  if (length == 0 || length >= TEMP_PATH_CHARS) return false;
  int unc = full[0] == L'\\' && full[1] == L'\\';
  int written = unc ? swprintf(out, size, L"\\\\?\\UNC\\%ls", full + 2)
                    : swprintf(out, size, L"\\\\?\\%ls", full);
  return written > 0 && (size_t)written < size;
}

// Creates a new, empty temporary file in the folder of `target`, held open without sharing,
// and puts its path in `temp` (TEMP_PATH_CHARS). A name that exists already is never opened:
// another is tried instead. A path that would reach MAX_PATH takes the "\\?\" form, so the
// temporary file never fails where the target would not. INVALID_HANDLE_VALUE when no file
// could be created; `temp` is then empty.
static HANDLE create_temp(const wchar_t* target, wchar_t* temp) {
  int folder = folder_length(target);
  for (int attempt = 0; attempt < TEMP_ATTEMPTS; attempt++) {
    unsigned value = (unsigned)GetTickCount() ^ ((unsigned)GetCurrentProcessId() << 8) ^
                     (copier.serial++ * 2654435761u);
    wchar_t path[TEMP_PATH_CHARS];
    swprintf(path, TEMP_PATH_CHARS, L"%.*ls~upkit-%06X.tmp", folder, target, value & 0xFFFFFF);
    if (wcslen(path) < MAX_PATH)
      wcscpy(temp, path);
    else if (!long_form(path, temp, TEMP_PATH_CHARS))
      break;
    if (ask(COPY_CALL_CREATE_TEMP) != COPY_RUN) break;
    HANDLE file = CreateFileW(temp, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  temp[0] = 0;
  return INVALID_HANDLE_VALUE;
}

static int source_info(HANDLE file, unsigned long long* size) {
  if (ask(COPY_CALL_SOURCE_INFO) != COPY_RUN || !GetFileInformationByHandle(file, &copier.source))
    return 0;
  *size = ((unsigned long long)copier.source.nFileSizeHigh << 32) | copier.source.nFileSizeLow;
  return 1;
}

// One chunk: 1 when `want` > 0 bytes were asked and some arrived (`*got`), 0 on a failed read
// or one that returned nothing before the measured end.
static int read_chunk(HANDLE file, char* buffer, DWORD want, DWORD* got) {
  *got = 0;
  CopyFault fault = ask(COPY_CALL_READ);
  if (fault == COPY_FAIL) return 0;
  if (fault == COPY_SHORT) return 0;  // as if the read returned no bytes
  return ReadFile(file, buffer, want, got, nullptr) && *got > 0;
}

// 1 when all `count` bytes were written.
static int write_chunk(HANDLE file, const char* buffer, DWORD count) {
  CopyFault fault = ask(COPY_CALL_WRITE);
  if (fault == COPY_FAIL) return 0;
  DWORD asked = fault == COPY_SHORT ? count - 1 : count;
  DWORD written = 0;
  return WriteFile(file, buffer, asked, &written, nullptr) && written == count;
}

// The data must be on the disk before the name is switched: otherwise a power cut soon after
// the update can leave an empty or garbled file under the target's name.
static int flush_temp(HANDLE to) {
  CopyFault fault = ask(COPY_CALL_FLUSH);
  if (fault == COPY_SKIP) return 1;
  return fault == COPY_RUN && FlushFileBuffers(to);
}

static LARGE_INTEGER time_value(FILETIME time) {
  LARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = (LONG)time.dwHighDateTime;
  return value;
}

// Gives the source's times and, unless `attributes` is 0, those attributes to the open file.
static int set_basic_info(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO info = {};
  info.CreationTime = time_value(copier.source.ftCreationTime);
  info.LastAccessTime = time_value(copier.source.ftLastAccessTime);
  info.LastWriteTime = time_value(copier.source.ftLastWriteTime);
  info.FileAttributes = attributes;
  return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

// The source's times and attributes for the temporary file, through its handle. The attributes
// come last: a read-only file can still be renamed through a handle opened before.
static int take_over_info(HANDLE to) {
  copier.temp_attributes_set = 1;
  DWORD attributes = copier.source.dwFileAttributes & TAKEN_ATTRIBUTES;
  return ask(COPY_CALL_SET_INFO) == COPY_RUN &&
         set_basic_info(to, attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
}

// Gives the source's times once more to the file under its final name, through the same
// handle. On NTFS a file that takes a name removed a few seconds before inherits that file's
// creation time ("tunnelling"), so the times set before the rename do not always survive it.
static void give_final_times(HANDLE to) {
  if (ask(COPY_CALL_TARGET_TIME) != COPY_RUN) return;
  set_basic_info(to, 0);
}

// A failure another program causes for a moment: it holds the file without the sharing the
// call needs.
static int passing_failure(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}

// Waits a moment between two tries, with the dialog kept alive. 0 when the time for tries
// that began at `start` is over.
static int wait_to_retry(DWORD start) {
  if (GetTickCount() - start >= COPY_RETRY_MS) return 0;
  pump_messages();
  Sleep(COPY_RETRY_STEP_MS);
  pump_messages();
  return 1;
}

// One rename of the open temporary file to `target`, replacing an existing one when asked.
static int rename_once(HANDLE to, const wchar_t* target, int replace) {
  if (ask(COPY_CALL_REPLACE) != COPY_RUN) {
    SetLastError(ERROR_GEN_FAILURE);
    return 0;
  }
  size_t name_bytes = wcslen(target) * sizeof(wchar_t);
  size_t size = sizeof(FILE_RENAME_INFO) + name_bytes;
  FILE_RENAME_INFO* info = (FILE_RENAME_INFO*)mem_alloc(size);
  ZeroMemory(info, size);
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = (DWORD)name_bytes;
  memcpy(info->FileName, target, name_bytes + sizeof(wchar_t));
  int renamed = SetFileInformationByHandle(to, FileRenameInfo, info, (DWORD)size);
  DWORD error = GetLastError();
  mem_free(info);
  SetLastError(error);
  return renamed;
}

// Gives a lifted read-only target its attributes back.
static void restore_lifted_target(void) {
  if (!copier.lifted_target) return;
  SetFileAttributesW(copier.lifted_target, copier.lifted_attributes);
  copier.lifted_target = nullptr;
}

// Puts the finished temporary file in the target's place, through its handle. With
// `create_new` an existing target makes the rename fail. Otherwise an existing target is
// replaced; a read-only one (seen when the rename is denied) loses that attribute just before
// and gets it back when the rename fails after all. A rename kept from its file by another
// program is tried again for COPY_RETRY_MS; Cancel during the tries cancels.
static int replace_target(HANDLE to, const wchar_t* target, int create_new) {
  DWORD start = GetTickCount();
  for (;;) {
    if (rename_once(to, target, !create_new)) {
      copier.lifted_target = nullptr;  // the read-only file is gone
      return 1;
    }
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
      // Denied for good: a folder has the target's name, or a read-only file is in the way.
      DWORD old = GetFileAttributesW(target);
      if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY)) break;
      if (!create_new && !copier.lifted_target && old != INVALID_FILE_ATTRIBUTES &&
          (old & FILE_ATTRIBUTE_READONLY)) {
        DWORD writable = old & ~(DWORD)FILE_ATTRIBUTE_READONLY;
        if (!SetFileAttributesW(target, writable ? writable : FILE_ATTRIBUTE_NORMAL)) break;
        copier.lifted_target = target;
        copier.lifted_attributes = old;
        continue;
      }
    }
    if (!passing_failure(error) || !wait_to_retry(start) || progress_cancelled()) break;
  }
  restore_lifted_target();
  return 0;
}

// Removes the temporary file through the handle that holds it (nobody else can have it open),
// or by its name once closed, with tries while another program keeps it.
static void remove_temp(void) {
  if (copier.to != INVALID_HANDLE_VALUE) {
    if (copier.temp_attributes_set) {
      FILE_BASIC_INFO plain = {};
      plain.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      SetFileInformationByHandle(copier.to, FileBasicInfo, &plain, sizeof plain);
    }
    FILE_DISPOSITION_INFO gone = {TRUE};
    int marked = SetFileInformationByHandle(copier.to, FileDispositionInfo, &gone, sizeof gone);
    CloseHandle(copier.to);
    copier.to = INVALID_HANDLE_VALUE;
    if (marked && GetFileAttributesW(copier.temp) == INVALID_FILE_ATTRIBUTES) return;
  }
  if (copier.temp_attributes_set) SetFileAttributesW(copier.temp, FILE_ATTRIBUTE_NORMAL);
  DWORD start = GetTickCount();
  while (!DeleteFileW(copier.temp) && passing_failure(GetLastError()) && wait_to_retry(start)) {
  }
}

// Closes what the copy still holds and removes its temporary file, if any.
static void release_copy(void) {
  restore_lifted_target();
  if (copier.from != INVALID_HANDLE_VALUE) CloseHandle(copier.from);
  copier.from = INVALID_HANDLE_VALUE;
  if (copier.temp[0]) remove_temp();
  if (copier.to != INVALID_HANDLE_VALUE) CloseHandle(copier.to);
  copier.to = INVALID_HANDLE_VALUE;
  copier.temp[0] = 0;
}

// Shutdown callback while a copy runs: the program is ending in the middle of it.
static void copy_system_end(void) {
  release_copy();
  remove_system_end(copy_system_end);
}

int copy_file_wide_target(const char* source, const wchar_t* target_w, int create_new) {
  int had_dialog = progress_window() != nullptr;
  progress_clear_cancel();
  char* buffer = (char*)mem_alloc(COPY_CHUNK_BYTES);
  if (!had_dialog) open_progress();

  int result = 0;
  wchar_t source_w[PATH_TEXT_SIZE];
  unsigned long long size = 0, copied = 0, unflushed = 0;
  copier.from = copier.to = INVALID_HANDLE_VALUE;
  copier.temp[0] = 0;
  copier.temp_attributes_set = 0;
  copier.lifted_target = nullptr;
  add_system_end(copy_system_end);

  if (cp932_to_wide(source, source_w, PATH_TEXT_SIZE, WIDE_NAME) < 0 ||
      !target_w[0] || wcslen(target_w) >= PATH_TEXT_SIZE)
    goto done;
  copier.from = open_source(source_w);
  if (copier.from == INVALID_HANDLE_VALUE) goto done;
  // Checked here so that nothing is copied in vain; the rename checks again.
  if (create_new && GetFileAttributesW(target_w) != INVALID_FILE_ATTRIBUTES) goto done;
  if (!source_info(copier.from, &size)) goto done;
  copier.to = create_temp(target_w, copier.temp);
  if (copier.to == INVALID_HANDLE_VALUE) goto done;

  progress_show_file(source, size);
  while (copied < size) {
    pump_messages();
    if (progress_cancelled()) goto done;
    unsigned long long left = size - copied;
    DWORD want = left < COPY_CHUNK_BYTES ? (DWORD)left : (DWORD)COPY_CHUNK_BYTES;
    DWORD got = 0;
    if (!read_chunk(copier.from, buffer, want, &got)) goto done;
    if (!write_chunk(copier.to, buffer, got)) goto done;
    copied += got;
    unflushed += got;
    progress_show_written(copied, got);
    // Flushed as it goes, so that the flush before the rename is short and the window never
    // stops answering for long on a slow disk.
    if (unflushed >= COPY_FLUSH_BYTES && copied < size) {
      if (!flush_temp(copier.to)) goto done;
      unflushed = 0;
    }
  }
  if (!flush_temp(copier.to)) goto done;
  // A Cancel pressed during the last flush still cancels.
  pump_messages();
  if (progress_cancelled()) goto done;
  if (!take_over_info(copier.to)) goto done;
  CloseHandle(copier.from);
  copier.from = INVALID_HANDLE_VALUE;
  if (!replace_target(copier.to, target_w, create_new)) goto done;
  copier.temp[0] = 0;  // it is the target now
  result = 1;
  // The new data, its attributes and (everywhere but after a tunnelling rename) its times are
  // in place now: a failure here only costs the exact creation time, so the copy still counts
  // as done. Failing it would report a broken update although the game has the new file, and
  // nothing could bring the old file back.
  give_final_times(copier.to);

done:
  release_copy();
  remove_system_end(copy_system_end);
  mem_free(buffer);
  if (!had_dialog) close_progress();
  return result;
}

int copy_file(const char* source, const char* target, int create_new) {
  wchar_t target_w[PATH_TEXT_SIZE];
  if (cp932_to_wide(target, target_w, PATH_TEXT_SIZE, WIDE_NAME) < 0) target_w[0] = 0;
  // A name that is not valid Shift-JIS leaves the target empty, which fails the copy.
  return copy_file_wide_target(source, target_w, create_new);
}

void remove_stale_copies(const wchar_t* target) {
  int folder = folder_length(target);
  wchar_t pattern[TEMP_PATH_CHARS];
  swprintf(pattern, TEMP_PATH_CHARS, L"%.*ls~upkit-*.tmp", folder, target);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    // The names are ASCII when they are ours.
    char name[COPY_TEMP_NAME_CHARS + 2];
    int ascii = 1, i = 0;
    for (; found.cFileName[i] && i <= COPY_TEMP_NAME_CHARS; i++) {
      ascii &= found.cFileName[i] < 0x80;
      name[i] = (char)found.cFileName[i];
    }
    name[i] = 0;
    if (!ascii || !is_copy_temp_name(name) ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      continue;
    wchar_t path[TEMP_PATH_CHARS];
    swprintf(path, TEMP_PATH_CHARS, L"%.*ls%ls", folder, target, found.cFileName);
    if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
      SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(path);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}
