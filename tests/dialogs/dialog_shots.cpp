// dialog_shots FOLDER: shows each of the updater's dialog templates in turn, with the texts and
// controls the updater fills in, and saves each as the screen shows it (frame and caption
// included) to FOLDER\<TEMPLATE>.bmp. For the README's pictures (scripts/dialog-shots); it
// carries the updater's manifest, so the pictures show Common Controls 6.
#include <windows.h>
#include <commctrl.h>
#include <cstdio>
#include <string>
#include <vector>
#include "dialogs.h"
#include "progress_dialog.h"

// Pairs a dialog template's resource name with the procedure that runs it; the loop in wmain
// creates each one modeless with CreateDialogParamW.
struct Shot {
  const wchar_t* name;
  DLGPROC proc;
};

// Dispatches messages until `milliseconds` have passed, checking every 10 ms, so the dialog can
// paint before it is captured; unsigned subtraction keeps the elapsed time right even if the tick
// count wraps.
static void pump_for(DWORD milliseconds) {
  DWORD start = GetTickCount();
  MSG msg;
  while (GetTickCount() - start < milliseconds) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

// The window's rectangle of the screen as a 24-bit bottom-up BMP file.
static bool save_window(HWND window, const std::wstring& path) {
  RECT rect;
  GetWindowRect(window, &rect);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // BMP rows are padded to a multiple of 4 bytes: a width of 301 gives 903 bytes, padded to 904.
  int stride = (width * 3 + 3) & ~3;
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  // A positive height makes the DIB bottom-up, the same row order as the file, so `bits` can be
  // written out unchanged.
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, (BITMAPINFO*)&header, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  // Copies the screen's pixels under the window's rectangle, so the frame and caption are
  // included, and so is anything that covers the dialog.
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  // Waits for the BitBlt to finish before `bits` is read directly.
  GdiFlush();
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + (DWORD)stride * height;
  FILE* out = _wfopen(path.c_str(), L"wb");
  bool written = out && fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&header, sizeof header, 1, out) == 1 &&
                 fwrite(bits, (size_t)stride * height, 1, out) == 1;
  // The file counts as written only if closing it also succeeds, since buffered data is flushed
  // then.
  if (out) written = fclose(out) == 0 && written;
  SelectObject(memory, previous);
  DeleteDC(memory);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  return written;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: dialog_shots FOLDER\n");
    return 2;
  }
  // Registers the progress bar and animation classes that the COPYING template's controls use.
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
  InitCommonControlsEx(&classes);
  set_confirm_text("星の見える丘 1.02");
  const Shot shots[] = {
      {L"STARTMES", confirm_dialog_proc},   {L"STARTMES2", confirm_dialog_proc},
      {L"STARTMES3", confirm_dialog_proc},  {L"DRIVENOTREADY", simple_dialog_proc},
      {L"MOREDISKFREE", simple_dialog_proc}, {L"MINIOK", simple_dialog_proc},
      {L"COPYING", progress_dialog_proc},
  };
  int failed = 0;
  for (const Shot& shot : shots) {
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), shot.name, nullptr, shot.proc, 0);
    if (!dialog) {
      fprintf(stderr, "dialog_shots: cannot create %ls\n", shot.name);
      failed++;
      continue;
    }
    // Only the progress dialog gets sample contents: a name and the bar at 40 of 100.
    if (shot.proc == progress_dialog_proc) {
      SetDlgItemTextW(dialog, PROGRESS_NAME_ID, L"GAMEDATA.PAK");
      SendDlgItemMessageW(dialog, PROGRESS_FILE_BAR_ID, PBM_SETRANGE32, 0, 100);
      SendDlgItemMessageW(dialog, PROGRESS_FILE_BAR_ID, PBM_SETPOS, 40, 0);
    }
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    pump_for(700);
    std::wstring path = std::wstring(argv[1]) + L"\\" + shot.name + L".bmp";
    if (!save_window(dialog, path)) {
      fprintf(stderr, "dialog_shots: cannot write %ls\n", path.c_str());
      failed++;
    }
    DestroyWindow(dialog);
    // Lets the destroyed dialog's messages run before the next one is created.
    pump_for(100);
  }
  // Returns 1 if any dialog could not be created or saved, and 2 (above) for bad usage.
  return failed ? 1 : 0;
}
