// Copying one file in 32 KiB chunks with the progress dialog kept alive between chunks. The
// copy goes to a temporary file beside the target, which replaces the target only when the
// data, the file times and the attributes are all in place and the data has reached the disk.
// Win32 only.
#pragma once
#include "progress_dialog.h"

enum {
  COPY_CHUNK_BYTES = 32768,
  COPY_FLUSH_BYTES = 8 << 20,  // the data is flushed to disk after every 8 MiB written
  COPY_RETRY_MS = 2000,        // how long a rename or removal kept from its file is tried
  COPY_RETRY_STEP_MS = 50
};

// Copies `source` to `target` (cp932 paths). With `create_new` 0 an existing target is
// replaced (a read-only one too); with `create_new` nonzero an existing target makes the copy
// fail. Opens the progress dialog for this copy when none is open. 1 on full success; 0 on any
// failure or Cancel, and then an existing target is left exactly as it was and no temporary
// file remains. Once the new file has its name, the source's times are given to it once more;
// should that fail, the copy still counts as done. Shows no message.
//
// The file is handled through its handles alone: the source's size, times and attributes come
// from its handle; the temporary file, held open without sharing until it has the target's
// name, gets them through its handle and is renamed through it, so no other program can take
// hold of it in between. A rename that another program keeps from its file (sharing
// violation, access denied, lock violation: an antivirus or an indexer holding the target) is
// tried again for COPY_RETRY_MS with the messages pumped between tries; Cancel still counts
// until the rename.
int copy_file(const char* source, const char* target, int create_new);

// The same with the target as a UTF-16 path (fewer than PATH_TEXT_SIZE characters), for a
// target folder whose name Shift-JIS cannot hold; copy_file converts its target and calls it.
// The temporary file's path may be longer than the target's: it then takes the "\\?\" form.
int copy_file_wide_target(const char* source, const wchar_t* target, int create_new);

// Removes the temporary files of this copier (named as is_copy_temp_name says) that an earlier
// run left in the folder of `target` when it was killed or lost power. Only those: files of any
// other name stay. A read-only one loses that attribute first.
void remove_stale_copies(const wchar_t* target);

// Fault injection for tests: every system call of copy_file first asks the hook (when one is
// set) what to do. The program never sets one.
enum CopyCall {
  COPY_CALL_OPEN_SOURCE,
  COPY_CALL_CREATE_TEMP,
  COPY_CALL_SOURCE_INFO,  // the source's size, times and attributes, from its handle
  COPY_CALL_READ,
  COPY_CALL_WRITE,
  COPY_CALL_FLUSH,        // the data written through to disk: every COPY_FLUSH_BYTES and last
  COPY_CALL_SET_INFO,     // the source's times and attributes given to the temporary file
  COPY_CALL_REPLACE,      // the rename through the handle (each try)
  COPY_CALL_TARGET_TIME   // the source's times given again to the file under its final name
};
enum CopyFault {
  COPY_RUN,    // make the call
  COPY_FAIL,   // the call fails without being made (REPLACE: as a hardware fault, not tried
               // again)
  COPY_SHORT,  // READ: returns no bytes; WRITE: writes one byte less than asked
  COPY_SKIP    // FLUSH: not made, and the copy goes on as if it had succeeded (benchmark)
};
typedef CopyFault (*CopyFaultHook)(CopyCall call);
void set_copy_fault_hook(CopyFaultHook hook);  // null: no hook
