// The medium's files, written and read back through the sum list's hash as they are copied.
#include "medium_layout.h"
#include <cstdio>
#include <cstring>
#include "console_text.h"
#include "game_scan.h"
#include "gleaner.h"
#include "make_disk.h"
#include "make_notes.h"
#include "make_progress.h"
#include "sha256.h"
#include "sum_list.h"

enum { PATH_SIZE = 4096, CHUNK = 1 << 16 };

static const char PACK_FOLDER[] = "~pack";  // UPDATE.PAK's members while it is packed

// `folder` + "/" + `name` in `out` (PATH_SIZE), "\" in the name turned into "/".
static void join(char* out, const char* folder, const char* name) {
  snprintf(out, PATH_SIZE, "%s/%s", folder, name);
  // Only the part after `folder` is converted, so the folder stays as given.
  for (char* p = out + strlen(folder); *p; p++)
    if (*p == '\\') *p = '/';
}

// Makes the folders above `relative` (UTF-8, below `folder`) that do not exist yet.
static int make_parents(const char* folder, const char* relative) {
  char path[PATH_SIZE];
  join(path, folder, relative);
  // Each "/" after the folder ends one parent in turn, and the last part, the file itself, is not
  // made: "a/b/c.dat" makes "a", then "a/b".
  for (char* p = path + strlen(folder) + 1; *p; p++) {
    if (*p != '/') continue;
    *p = 0;
    int rc = disk_kind(path) == DISK_ABSENT ? disk_make_folder(path) : 0;
    *p = '/';
    if (rc != 0) return -1;
  }
  return 0;
}

struct Copied {
  unsigned long long size;
  uint64_t hash;  // content_hash, as the scans measure
  unsigned char digest[SHA256_BYTES];
};

// Copies `from` to `to`, measuring what passes; 0, or -1 after an error note.
static int copy_measured(const char* from, const char* to, Copied* copied) {
  static unsigned char chunk[CHUNK];
  FILE* in = open_utf8_file(from, "rb");
  if (!in) {
    add_note(NOTE_ERROR, "cannot-read", "cannot read %s", from);
    return -1;
  }
  FILE* out = open_utf8_file(to, "wb");
  if (!out) {
    fclose(in);
    add_note(NOTE_ERROR, "cannot-write", "cannot create %s", to);
    return -1;
  }
  copied->size = 0;
  // The scan's hash and the SHA-256 digest are fed the same chunks that are written, so both
  // describe exactly the bytes copied.
  copied->hash = CONTENT_HASH_START;
  int failed = sha256_begin();
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) {
    failed |= sha256_add(chunk, got);
    copied->hash = content_hash(copied->hash, chunk, got);
    copied->size += got;
    if (fwrite(chunk, 1, got, out) != got) {
      failed = -1;
      break;
    }
    progress_add(got, 0);
  }
  // Taken before fclose, since the stream cannot be asked afterwards.
  int read_error = ferror(in);
  fclose(in);
  // A failing fclose counts as a write failure, as buffered bytes may be written only then.
  failed |= fclose(out) != 0 ? -1 : 0;
  failed |= sha256_end(copied->digest);
  // The file counts as done even when its copy failed.
  progress_add(0, 1);
  // A read error takes precedence in the note over any write failure.
  if (read_error) {
    add_note(NOTE_ERROR, "cannot-read", "cannot read %s to its end", from);
    return -1;
  }
  if (failed) {
    add_note(NOTE_ERROR, "cannot-write", "cannot write %s", to);
    return -1;
  }
  return 0;
}

// Writes `length` bytes of `text` as the file `path`; 0, or -1 after an error note.
static int write_whole(const char* path, const char* text, size_t length) {
  FILE* file = open_utf8_file(path, "wb");
  bool written = file && fwrite(text, 1, length, file) == length;
  if (file && fclose(file) != 0) written = false;
  if (!written) add_note(NOTE_ERROR, "cannot-write", "cannot write %s", path);
  return written ? 0 : -1;
}

// The pack tool's console, kept for its messages when it fails.
static struct {
  char text[8192];
  size_t length;
} pack_said;

static void keep_pack_text(const char* text, size_t length) {
  // When new text would overflow, what was kept is dropped so the latest lines survive; a single
  // piece too large for the buffer is not kept at all.
  if (pack_said.length + length >= sizeof pack_said.text) {
    pack_said.length = 0;  // keep the latest lines: the usage text comes first
  }
  if (length >= sizeof pack_said.text) return;
  memcpy(pack_said.text + pack_said.length, text, length);
  pack_said.length += length;
  pack_said.text[pack_said.length] = 0;
}

// Packs the members in `folder`/~pack into `folder`/UPDATE.PAK with the pack tool's code.
static int pack_members(const char* folder, const char* const* members, int count) {
  char pack[PATH_SIZE], tag[PATH_SIZE], back[PATH_SIZE];
  join(pack, folder, PACK_FOLDER);
  join(tag, pack, "UPDATE.TAG");
  char text[512] = "";
  for (int i = 0; i < count; i++) {
    // Each member goes on its own CRLF line; the limits leave room for "\r\n" and the terminator,
    // so a list too long is cut, not overrun.
    strncat(text, members[i], sizeof text - strlen(text) - 3);
    strncat(text, "\r\n", sizeof text - strlen(text) - 1);
  }
  if (write_whole(tag, text, strlen(text)) != 0) return -1;
  // The tool runs inside the pack folder with relative names, so the current folder is saved in
  // `back` and restored afterwards.
  if (disk_current(back, sizeof back) != 0 || disk_enter(pack) != 0) {
    add_note(NOTE_ERROR, "cannot-write", "cannot enter %s", pack);
    return -1;
  }
  // A copy of the platform's hooks, so replacing print affects only this run.
  PackIo io = *platform_pack_io();
  io.print = keep_pack_text;
  pack_said.length = 0;
  pack_said.text[0] = 0;
  char program[] = "GLEANER", tag_name[] = "UPDATE.TAG";
  char* argv[] = {program, tag_name, nullptr};
  int rc = gleaner_run(2, argv, &io);
  disk_enter(back);
  if (rc != 0) {
    char shown[sizeof pack_said.text * 2];
    // The tool's messages are cp932 and are turned into UTF-8 for the note; twice the room allows
    // for characters that grow.
    console_cp932_to_utf8(pack_said.text, shown, sizeof shown);
    add_note(NOTE_ERROR, "pack-failed", "the pack tool could not write UPDATE.PAK:\n%s", shown);
    return -1;
  }
  // On success the member folder is removed, and that removal's result is returned.
  return disk_remove_tree(pack);
}

// Copies a file given on the command line to `relative` below `folder`.
static int copy_given(const char* from, const char* folder, const char* relative) {
  char to[PATH_SIZE];
  join(to, folder, relative);
  Copied copied;
  return make_parents(folder, relative) == 0 && copy_measured(from, to, &copied) == 0 ? 0 : -1;
}

int lay_out_medium(const LayoutInput* in) {
  // Room for a header line and one line per copy, the program's pair included.
  static char sums[SUM_LINE_SIZE * (PLAN_COPY_MAX + 2) + 128];
  snprintf(sums, sizeof sums, "/ SHA-256, size and name of every copy source, by medium-make\r\n");
  char source_folder[PATH_SIZE];
  join(source_folder, in->folder, PLAN_SOURCE_FOLDER);
  if (disk_make_folder(source_folder) != 0) {
    add_note(NOTE_ERROR, "cannot-write", "cannot create %s", source_folder);
    return -1;
  }
  progress_start("write", in->plan->copy_bytes);
  unsigned long long source_bytes = 0;
  for (int i = 0; i < in->plan->copies; i++) {
    const GameEntry* e = tree_entry(TREE_NEW, in->plan->copy[i].index);
    char from[PATH_SIZE], to[PATH_SIZE];
    join(from, in->new_game, e->shown);
    join(to, source_folder, e->shown);
    Copied copied;
    if (make_parents(source_folder, e->shown) != 0 || copy_measured(from, to, &copied) != 0)
      return -1;
    // The copy is checked against the scan that made the plan, so a file changed since scanning
    // stops the medium.
    if (copied.size != e->size || copied.hash != e->hash) {
      add_note(NOTE_ERROR, "changed-while-making",
               "%s changed while medium-make ran: run it again once the folder is at rest",
               from);
      return -1;
    }
    char name[GAME_NAME_SIZE + 8], line[SUM_LINE_SIZE];
    // The sum list names each source by its cp932 name below FILES.
    snprintf(name, sizeof name, "%s\\%s", PLAN_SOURCE_FOLDER, e->name);
    if (sum_list_line(copied.digest, copied.size, name, line) < 0) {
      add_note(NOTE_ERROR, "name-too-long", "%s: too long for the sum list", e->shown);
      return -1;
    }
    strncat(sums, line, sizeof sums - strlen(sums) - 1);
    source_bytes += copied.size;
  }

  char pack[PATH_SIZE], path[PATH_SIZE];
  join(pack, in->folder, PACK_FOLDER);
  if (disk_make_folder(pack) != 0) {
    add_note(NOTE_ERROR, "cannot-write", "cannot create %s", pack);
    return -1;
  }
  // Two fixed members and up to two optional ones, so four slots are enough.
  const char* members[4] = {"UPDATE.ENV", "UPDATE.SUM"};
  int count = 2;
  join(path, pack, "UPDATE.ENV");
  if (write_whole(path, in->env, in->env_length) != 0) return -1;
  join(path, pack, "UPDATE.SUM");
  if (write_whole(path, sums, strlen(sums)) != 0) return -1;
  if (in->splash) {
    if (copy_given(in->splash, pack, "update.bmp") != 0) return -1;
    members[count++] = "update.bmp";
  }
  if (in->itw) {
    if (copy_given(in->itw, pack, "update.itw") != 0) return -1;
    members[count++] = "update.itw";
  }
  // UPDATE.PAK is packed before updater.exe and the readme are copied beside it.
  if (pack_members(in->folder, members, count) != 0) return -1;
  if (copy_given(in->updater, in->folder, "updater.exe") != 0) return -1;
  if (in->readme && copy_given(in->readme, in->folder, in->readme_name) != 0) return -1;
  char summary[160], bytes[32];
  int files = in->plan->copies + 2 + (in->readme ? 1 : 0);  // and UPDATE.PAK, updater.exe
  snprintf(summary, sizeof summary, "%d files, %s of copy sources, UPDATE.PAK with %d members",
           files, progress_bytes(source_bytes, bytes), count);
  progress_end(summary);
  return 0;
}
