// The end of the Windows session (logoff, shutdown, a restart that closes programs): the
// system ends the process once WM_ENDSESSION has been answered, without the shutdown chain.
// The updater leaves through app_exit before that, so that every component, a copy in
// progress included, releases what it holds.
#include "app_window.h"
#include "frame_exit.h"

static struct {
  const wchar_t* reason;  // the block in force, null when none
  HWND window;            // the window the reason was registered with
} session;

void block_session_end(const wchar_t* reason) {
  session.reason = reason;
  session.window = main_window();
  // Shows the reason in the system's list of programs holding up the end (Vista and later).
  if (session.window) ShutdownBlockReasonCreate(session.window, reason);
}

void allow_session_end(void) {
  if (session.reason && session.window) ShutdownBlockReasonDestroy(session.window);
  session.reason = nullptr;
  session.window = nullptr;
}

const wchar_t* session_end_block_reason(void) { return session.reason; }

int session_end_proc(HWND, UINT msg, WPARAM wparam, LPARAM) {
  if (msg == WM_QUERYENDSESSION) {
    // Held up only while the update changes files. Nothing is undone here: another program
    // may still call the end off.
    set_wnd_proc_result(session.reason ? FALSE : TRUE);
    return 1;
  }
  // The end is certain. An exit already under way goes on as it is.
  if (msg == WM_ENDSESSION && wparam && !exit_in_progress()) app_exit(0);
  return 0;
}

void register_session_end(void) { AddWndPorc(session_end_proc); }
