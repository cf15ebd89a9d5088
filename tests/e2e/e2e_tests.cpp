// The real updater.exe under Wine, from start to exit: what the user is shown, what happens to
// the game's files and the exit code, for the ends a run can take.
#include <algorithm>
#include <cstdlib>
#include "e2e_fixture.h"
#include "sha256.h"
#include "sum_list.h"
#include "robot.h"

namespace {

const char* const TITLE = "春の|アップデート";     // "|" stands for a space
const char* const SHOWN_TITLE = "春の アップデート";
const char* const CONFIRM = "アップデート確認|「テストゲーム」のアップデートを開始します。";
const char* const MINIOK =
    "アップデート終了|アップデートは正常に終了しました。\n\n次回の起動時からは、アップデート済みの\n"
    "プログラムが実行されます。";

std::string save_name(int number) {
  char name[16];
  snprintf(name, sizeof name, "SAVE%02d.SAV", number);
  return name;
}

// The description of the sample update: two files to copy, one to delete, the configuration
// and the save files to go.
std::string update_lines(void) {
  return std::string("APPTITLE ") + TITLE + "\r\nAPPNAME テストゲーム\r\nREADME ReadMe.txt\r\n"
         "COPY1_F DATA\\A.DAT\r\nCOPY1_T A.DAT\r\nCOPY2_F DATA\\表示.DAT\r\nCOPY2_T 表示.DAT\r\n"
         "DELETE_1 OLD.DAT\r\nDELCONFIG 1\r\nCONFIGNAME CFG\r\nDELSAVE 1\r\nSAVENAME SAVE\r\n";
}

class Success : public EndToEnd {
 protected:
  // The medium's files, the game's old files, and the update's resources on the stage.
  void prepare(void) {
    ASSERT_TRUE(make_folder(on_medium("DATA")));
    write_file(on_medium("DATA\\A.DAT"), std::string(70000, 'a'), FILE_ATTRIBUTE_READONLY, 10);
    write_file(on_medium("DATA\\表示.DAT"), "new", FILE_ATTRIBUTE_HIDDEN, 20);
    write_file(on_medium("ReadMe.txt"), "read me\r\n");
    write_game();
    write_env(stage, update_lines());
    write_splash(stage);
  }
  // The game's old files.
  void write_game(void) {
    for (const char* name : {"A.DAT", "表示.DAT", "OLD.DAT", "CFG.SAV", "KEEP.DAT"})
      write_file(in_game(name), "old");
    for (int i = 0; i <= 10; ++i) write_file(in_game(save_name(i)), "save");
  }
  void expect_updated(void) {
    EXPECT_EQ(folder_listing(game), std::vector<std::string>({"A.DAT", "KEEP.DAT", "表示.DAT"}));
    for (const char* name : {"A.DAT", "表示.DAT"}) {
      SCOPED_TRACE(name);
      FileState from = file_state(on_medium(std::string("DATA\\") + name));
      FileState to = file_state(in_game(name));
      EXPECT_TRUE(to.data == from.data) << to.data.size() << " bytes";
      EXPECT_EQ(CompareFileTime(&to.written, &from.written), 0);
      EXPECT_EQ(to.attributes, (DWORD)FILE_ATTRIBUTE_ARCHIVE);
    }
  }
};

TEST_F(Success, FromTheArchive) {
  prepare();
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start());
  EXPECT_EQ(CONFIRM, answer(IDOK));
  EXPECT_EQ(MINIOK, answer(IDOK));
  EXPECT_EQ(0u, finish());
  expect_updated();
  EXPECT_TRUE(readme_opened());
}

// A sum list packed in UPDATE.PAK that the sources no longer match, then the plain one that
// medium-check.exe --write-sums writes beside the updater: the updater takes the plain list,
// finds every source as listed and updates.
TEST_F(Success, ThePlainSumListOfWriteSumsComesBeforeThePackedOne) {
  prepare();
  write_file(in_stage("UPDATE.SUM"), std::string(64, '0') + " 70000 DATA\\A.DAT\r\n" +
                                         std::string(64, '0') + " 3 DATA\\表示.DAT\r\n");
  ASSERT_EQ(0, pack());
  EXPECT_EQ(2, write_sums()) << "sound but for the splash's size (400 x 280): a warning";
  ASSERT_TRUE(file_state(on_medium("UPDATE.SUM")).exists);
  ASSERT_TRUE(start());
  EXPECT_EQ(CONFIRM, answer(IDOK));
  EXPECT_EQ(MINIOK, answer(IDOK));
  EXPECT_EQ(0u, finish());
  expect_updated();
}

// The splash as the user sees it: the picture from the client area's top-left corner, a black
// band from row 280 holding the title in white from x 16 on, its shadow one pixel to the right
// and below.
void expect_splash(const ClientPixels& shot) {
  ASSERT_EQ(480, shot.width);
  ASSERT_EQ(304, shot.height);
  const uint32_t black = 0, white = 0xFFFFFF;
  // Picture colour i is red i, green 255 - i, blue 128; its 20-pixel bands start at (0, 0).
  for (int i : {0, 1, 5, 13}) {
    SCOPED_TRACE(i);
    uint32_t colour = (uint32_t)i << 16 | (uint32_t)(255 - i) << 8 | 128;
    EXPECT_EQ(colour, shot.at(20 * i + 3, 7));
  }
  EXPECT_EQ(black, shot.at(450, 100));  // right of the 400-pixel picture
  int left = shot.width, whites = 0, lone_faces = 0;
  for (int y = 280; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      uint32_t pixel = shot.at(x, y);
      ASSERT_TRUE(pixel == black || pixel == white) << x << "," << y;
      if (pixel != white) continue;
      ++whites;
      left = std::min(left, x);
      EXPECT_GE(y, 282);
      // Below and right of a face pixel lies its shadow or more of the face.
      if (x + 1 < shot.width && y + 1 < shot.height && shot.at(x + 1, y + 1) != black &&
          shot.at(x + 1, y + 1) != white)
        ++lone_faces;
    }
  EXPECT_GT(whites, 50);
  EXPECT_GE(left, 16);
  EXPECT_LT(left, 24);
  EXPECT_EQ(0, lone_faces);
}

// Moves the confirmation aside and closes the read-me, whose windows would cover the splash.
void uncover_splash(HWND box) {
  SetWindowPos(box, nullptr, -4000, -4000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(readme_opened());
  close_readme_windows();
}

// The splash while the confirmation waits. KIT_SPLASH_SHOT names a file to keep the picture
// in (as BMP).
// A game folder so deep that its files' paths fit in MAX_PATH but a temporary file's name
// beside them would not: the update goes through, as the dry run predicts (checked after the
// run).
TEST_F(Success, AGameFolderDeepInTheDiskIsUpdated) {
  prepare();
  std::string full = full_path(game);
  const size_t deep = 250;  // "\\A.DAT" fits after it, a temporary name does not
  ASSERT_LT(full.size() + 2, deep);
  std::string sub = std::string(deep - full.size() - 1, 'd');
  ASSERT_TRUE(make_folder(in_game(sub)));
  for (const char* name : {"A.DAT", "表示.DAT", "OLD.DAT"}) write_file(in_game(sub + "\\" + name), "old");
  game = game + "\\" + sub;
  std::string deep_full = full + "\\" + sub;
  set_record("1", &deep_full);
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start());
  EXPECT_EQ(CONFIRM, answer(IDOK));
  EXPECT_EQ(MINIOK, answer(IDOK));
  EXPECT_EQ(0u, finish());
  EXPECT_TRUE(file_state(in_game("A.DAT")).data == std::string(70000, 'a'));
  EXPECT_EQ(folder_listing(game), std::vector<std::string>({"A.DAT", "表示.DAT"}));
}

TEST_F(Success, SplashShowsThePictureAndTheTitle) {
  prepare();
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start());
  std::string seen;
  HWND box = next_box(&seen);
  ASSERT_NE(box, nullptr);
  uncover_splash(box);
  HWND main = updater_window(run.process.dwProcessId);
  ASSERT_NE(main, nullptr);
  Sleep(500);  // the uncovered part is repainted by the confirmation's message loop
  ClientPixels shot = capture_client(main);
  if (const char* keep = getenv("KIT_SPLASH_SHOT")) {
    EXPECT_TRUE(save_screenshot(shot, widen(keep)));
  }
  expect_splash(shot);
  EXPECT_EQ(0, robot_press(box, IDCANCEL));
  robot_wait_gone(box, 10000);
  EXPECT_EQ(std::string(SHOWN_TITLE) + "|アップデートを中止しました。", answer(IDOK));
  EXPECT_EQ(0u, finish());
}

// Started minimised or maximised (a shortcut's "Run", start /min, a launcher), the window keeps
// its normal place and size: once restored it is centred with its 480 x 304 client area and
// shows the whole splash. A maximised start is refused like a move.
class ShowCommand : public Success, public ::testing::WithParamInterface<int> {};

TEST_P(ShowCommand, RestoredWindowIsCentredAndShowsTheSplash) {
  prepare();
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start("", GetParam()));
  std::string seen;
  HWND box = next_box(&seen);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(CONFIRM, seen);
  uncover_splash(box);
  HWND main = updater_window(run.process.dwProcessId);
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(IsZoomed(main));
  if (GetParam() != SW_SHOWMAXIMIZED) {
    EXPECT_TRUE(IsIconic(main));  // it may stay minimised
  }
  // As the taskbar button does; the modal loop of the confirmation carries it out.
  ShowWindowAsync(main, SW_RESTORE);
  for (int i = 0; i < 50 && IsIconic(main); ++i) Sleep(100);
  ASSERT_FALSE(IsIconic(main));
  Sleep(500);
  RECT outer, client;
  ASSERT_TRUE(GetWindowRect(main, &outer));
  ASSERT_TRUE(GetClientRect(main, &client));
  EXPECT_EQ(480, client.right);
  EXPECT_EQ(304, client.bottom);
  int width = outer.right - outer.left, height = outer.bottom - outer.top;
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - width) / 2, outer.left);
  EXPECT_EQ((GetSystemMetrics(SM_CYSCREEN) - height) / 2, outer.top);
  expect_splash(capture_client(main));
  EXPECT_EQ(0, robot_press(box, IDCANCEL));
  robot_wait_gone(box, 10000);
  EXPECT_EQ(std::string(SHOWN_TITLE) + "|アップデートを中止しました。", answer(IDOK));
  EXPECT_EQ(0u, finish());
}

std::string show_command_name(const ::testing::TestParamInfo<int>& command) {
  return command.param == SW_SHOWMINIMIZED     ? "Minimized"
         : command.param == SW_SHOWMINNOACTIVE ? "MinNoActive"
                                               : "Maximized";
}

INSTANTIATE_TEST_SUITE_P(Started, ShowCommand,
                         ::testing::Values(SW_SHOWMINIMIZED, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED),
                         show_command_name);

TEST_F(Success, FromTheUpdateFolderWhichWinsOverTheArchive) {
  prepare();
  write_env(stage, "APPNAME 別のゲーム\r\n");  // the archive's description names another game
  ASSERT_EQ(0, pack());
  std::string folder_source = on_medium("UPDATE");
  ASSERT_TRUE(make_folder(folder_source));
  write_file(folder_source + "\\PK.BAT", "rem\r\n");
  write_env(folder_source, update_lines());
  write_splash(folder_source);
  ASSERT_TRUE(start());
  EXPECT_EQ(CONFIRM, answer(IDOK));
  EXPECT_EQ(MINIOK, answer(IDOK));
  EXPECT_EQ(0u, finish());
  expect_updated();
}

// Started from another folder that holds no update, the updater finds the update beside
// itself.
TEST_F(Success, StartedFromAnotherFolder) {
  prepare();
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start(game));
  EXPECT_EQ(CONFIRM, answer(IDOK));
  EXPECT_EQ(MINIOK, answer(IDOK));
  EXPECT_EQ(0u, finish());
  expect_updated();
}

// A medium laid out for its root as the current folder, as an autorun "open=BIN\updater.exe"
// starts it: the update's data, the read-me and the sources at the root, the program in BIN
// beside a description naming another game. The root's data is used, in each of its forms.
enum RootData { ROOT_ARCHIVE, ROOT_UPDATE_FOLDER, ROOT_LOOSE_FILES };

class StartedFromTheMediumRoot : public Success, public ::testing::WithParamInterface<RootData> {};

TEST_P(StartedFromTheMediumRoot, UsesTheRootsUpdate) {
  prepare();
  switch (GetParam()) {
    case ROOT_ARCHIVE:
      ASSERT_EQ(0, pack());
      break;
    case ROOT_UPDATE_FOLDER:
      ASSERT_TRUE(make_folder(on_medium("UPDATE")));
      write_file(on_medium("UPDATE\\PK.BAT"), "rem\r\n");
      write_env(on_medium("UPDATE"), update_lines());
      write_splash(on_medium("UPDATE"));
      break;
    case ROOT_LOOSE_FILES:
      write_env(medium, update_lines());
      write_splash(medium);
      break;
  }
  ASSERT_TRUE(make_folder(on_medium("BIN")));
  ASSERT_TRUE(MoveFileW(widen(on_medium("updater.exe")).c_str(),
                        widen(on_medium("BIN\\updater.exe")).c_str()));
  program = "BIN\\updater.exe";
  write_env(on_medium("BIN"), "APPNAME 別のゲーム\r\n");
  write_splash(on_medium("BIN"));
  ASSERT_TRUE(start(medium));
  EXPECT_EQ(CONFIRM, answer(IDOK));
  EXPECT_EQ(MINIOK, answer(IDOK));
  EXPECT_EQ(0u, finish());
  expect_updated();
  EXPECT_TRUE(readme_opened());
}

std::string root_data_name(const ::testing::TestParamInfo<RootData>& data) {
  return data.param == ROOT_ARCHIVE ? "Archive" : data.param == ROOT_UPDATE_FOLDER ? "Folder" : "Loose";
}

INSTANTIATE_TEST_SUITE_P(Autorun, StartedFromTheMediumRoot,
                         ::testing::Values(ROOT_ARCHIVE, ROOT_UPDATE_FOLDER, ROOT_LOOSE_FILES),
                         root_data_name);

// A description without APPTITLE, APPNAME and README: the default title in the window's
// caption and the boxes, the default name in the confirmation, the default read-me opened.
TEST_F(Success, DefaultTextsWhenTheDescriptionNamesNone) {
  prepare();
  std::string lines = update_lines();
  lines = lines.substr(lines.find("COPY1_F"));
  ASSERT_EQ(std::string::npos, lines.find("APP"));
  write_env(stage, lines);
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start());
  const std::string title = "APPTITLEセクションを定義してください";
  std::string seen;
  HWND box = next_box(&seen);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ("アップデート確認|「APPNAMEセクションを定義してください」のアップデートを開始します。",
            seen);
  RobotBox main;  // read as a box is: its caption
  ASSERT_EQ(0, robot_read_box(updater_window(run.process.dwProcessId), &main));
  EXPECT_EQ(title, main.caption.sjis);
  ASSERT_TRUE(readme_opened());
  for (int i = 0; i < 50 && readme_caption().find(L"ReadMe.txt") == std::wstring::npos; ++i)
    Sleep(100);
  std::wstring viewer = readme_caption();
  EXPECT_NE(std::wstring::npos, viewer.find(L"ReadMe.txt")) << narrow(viewer.c_str());
  EXPECT_EQ(0, robot_press(box, IDCANCEL));
  robot_wait_gone(box, 10000);
  EXPECT_EQ(title + "|アップデートを中止しました。", answer(IDOK));
  EXPECT_EQ(0u, finish());
}

using Ends = Success;

TEST_F(Ends, NotInstalledNamesTheGameTwiceAndAsksNothing) {
  prepare();
  ASSERT_EQ(0, pack());
  for (const char* installed : {"0", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(installed ? installed : "absent");
    std::string full = full_path(game);
    set_record(installed, &full);
    ASSERT_TRUE(start());
    EXPECT_EQ(std::string(SHOWN_TITLE) +
                  "|「テストゲーム」が見つかりません\n「テストゲーム」をインストールしてから"
                  "アップデートを実行してください",
              answer(IDOK));
    EXPECT_EQ(0u, finish());
    end_updater(&run);
  }
  EXPECT_FALSE(readme_opened(2000));
  EXPECT_EQ(file_state(in_game("OLD.DAT")).data, "old");
}

TEST_F(Ends, EnterOnTheConfirmationCancels) {
  prepare();
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start());
  std::string seen;
  HWND box = next_box(&seen);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(CONFIRM, seen);
  PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);  // the default button is ｷｬﾝｾﾙ
  PostMessageW(box, WM_KEYUP, VK_RETURN, 0);
  EXPECT_EQ(0, robot_wait_gone(box, 10000));
  EXPECT_EQ(std::string(SHOWN_TITLE) + "|アップデートを中止しました。", answer(IDOK));
  EXPECT_EQ(0u, finish());
  EXPECT_TRUE(readme_opened());  // opened before the question, and left open
  EXPECT_EQ(file_state(in_game("A.DAT")).data, "old");
  EXPECT_EQ(file_state(in_game("OLD.DAT")).data, "old");
}

TEST_F(Ends, MissingDescriptionIsReportedWithAnEmptyCaption) {
  write_splash(medium);
  ASSERT_TRUE(start());
  EXPECT_EQ("|環境設定ファイル[UPDATE.ENV]が見つかりません！", answer(IDOK));
  EXPECT_EQ(1u, finish());
}

// After a failed pair the other pairs still run, but no deletion and not the executable
// pair: the game keeps the old data beside the new files it got, never a new program beside
// old data. The prediction (medium-check's dry run) says the same.
TEST_F(Ends, AFailingPairIsReportedAndTheOtherPairsCarriedOut) {
  prepare();
  write_file(on_medium("DATA\\GAME.EXE"), "new program");
  write_file(in_game("GAME.EXE"), "old program");
  write_env(stage, update_lines() + "COPY3_F DATA\\MISSING.DAT\r\nCOPY3_T KEEP.DAT\r\n"
                   "COPYEXE_F_NP DATA\\GAME.EXE\r\nCOPYEXE_T GAME.EXE\r\n");
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start());
  EXPECT_EQ(CONFIRM, answer(IDOK));
  EXPECT_EQ(std::string(SHOWN_TITLE) +
                "|ファイル[ DATA\\MISSING.DAT ]のコピーに失敗しました\nディスク容量をチェックしてください",
            answer(IDOK));
  EXPECT_EQ(std::string(SHOWN_TITLE) + "|アップデートに失敗しました", answer(IDOK));
  EXPECT_EQ(0u, finish());
  EXPECT_EQ(file_state(in_game("KEEP.DAT")).data, "old");
  EXPECT_TRUE(file_state(in_game("A.DAT")).data == std::string(70000, 'a'));
  EXPECT_EQ(file_state(in_game("OLD.DAT")).data, "old");        // the deletion waits
  EXPECT_EQ(file_state(in_game("GAME.EXE")).data, "old program");  // so does the program
  EXPECT_TRUE(file_state(in_game("CFG.SAV")).exists);  // only a full success deletes these
}

// Targets the updater cannot write: each pair fails before anything is touched (no file
// appears, a device gets no data), the dry run foresees exactly that (checked after the run)
// and medium-check calls each an error.
TEST_F(Ends, UnwritableTargetsFailTheirPairsAsTheDryRunAndTheCheckerSay) {
  const char* const targets[] = {"SUB\\",   "FILE.DAT\\.",   "CON", "AUX.DAT",
                                 "com1.PAK", "SUB\\nul.txt", "A?B"};
  prepare();
  ASSERT_TRUE(make_folder(in_game("SUB")));
  write_file(in_game("FILE.DAT"), "old");
  std::string lines = update_lines();
  std::vector<std::string> expected;
  int pair = 3;  // COPY1 and COPY2 are the sample's
  for (const char* target : targets) {
    std::string source = "DATA\\N" + std::to_string(pair) + ".DAT";
    write_file(on_medium(source), "new");
    lines += "COPY" + std::to_string(pair) + "_F " + source + "\r\nCOPY" + std::to_string(pair) +
             "_T " + target + "\r\n";
    expected.push_back(std::string(SHOWN_TITLE) + "|ファイル[ " + source +
                       " ]のコピーに失敗しました\nディスク容量をチェックしてください");
    pair++;
  }
  write_env(stage, lines);
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start());
  EXPECT_EQ(CONFIRM, answer(IDOK));
  for (const std::string& box : expected) EXPECT_EQ(box, answer(IDOK));
  EXPECT_EQ(std::string(SHOWN_TITLE) + "|アップデートに失敗しました", answer(IDOK));
  EXPECT_EQ(0u, finish());
  EXPECT_EQ(folder_listing(game),
            std::vector<std::string>({"A.DAT", "CFG.SAV", "FILE.DAT", "KEEP.DAT", "OLD.DAT",
                                      "SAVE00.SAV", "SAVE01.SAV", "SAVE02.SAV", "SAVE03.SAV",
                                      "SAVE04.SAV", "SAVE05.SAV", "SAVE06.SAV", "SAVE07.SAV",
                                      "SAVE08.SAV", "SAVE09.SAV", "SAVE10.SAV", "SUB", "表示.DAT"}));
  EXPECT_EQ(folder_listing(in_game("SUB")), std::vector<std::string>());
  EXPECT_EQ(file_state(in_game("FILE.DAT")).data, "old");
  for (int i = 3; i < pair; i++) {
    std::string key = "COPY" + std::to_string(i) + "_T \"";
    EXPECT_NE(prediction.report.find(key), std::string::npos) << key << "\n" << prediction.report;
  }
  EXPECT_NE(prediction.report.find("is not a file the updater can write"), std::string::npos);
}

// With a sum list in UPDATE.PAK the updater reads every copy source before the first change:
// a source with one byte flipped, one cut short or one missing stops the update with a message
// that names it, and the game folder stays as it was (the dry run predicts it, checked after
// the run); a medium whose sources are as listed is updated as ever.
TEST_F(Ends, ASourceNotAsTheSumListSaysStopsBeforeAnyChange) {
  prepare();
  const std::string a_data(70000, 'a');
  struct Case {
    const char* what;
    void (*damage)(Ends* test);
    bool stops;
  } cases[] = {
      {"as listed", [](Ends*) {}, false},
      {"one byte flipped",
       [](Ends* t) { std::string d(70000, 'a'); d[4321] ^= 1; ::write_file(t->on_medium("DATA\\A.DAT"), d); }, true},
      {"cut short", [](Ends* t) { ::write_file(t->on_medium("DATA\\A.DAT"), std::string(69999, 'a')); }, true},
      {"missing", [](Ends* t) { DeleteFileW(widen(t->on_medium("DATA\\A.DAT")).c_str()); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(on_medium("DATA\\A.DAT"), a_data);
    SetFileAttributesW(widen(on_medium("DATA\\表示.DAT")).c_str(), FILE_ATTRIBUTE_NORMAL);
    write_file(on_medium("DATA\\表示.DAT"), "new");
    std::string list;
    for (const char* name : {"DATA\\A.DAT", "DATA\\表示.DAT"}) {
      std::string data = file_state(on_medium(name)).data;
      unsigned char digest[SHA256_BYTES];
      ASSERT_EQ(sha256_begin(), 0);
      ASSERT_EQ(sha256_add(data.data(), data.size()), 0);
      ASSERT_EQ(sha256_end(digest), 0);
      char line[SUM_LINE_SIZE];
      ASSERT_GT(sum_list_line(digest, data.size(), name, line), 0);
      list += line;
    }
    write_file(in_stage("UPDATE.SUM"), list);
    ASSERT_EQ(0, pack());
    c.damage(this);
    write_game();
    std::vector<std::string> before = folder_listing(game);
    ASSERT_TRUE(start());
    EXPECT_EQ(CONFIRM, answer(IDOK));
    if (c.stops) {
      EXPECT_EQ(std::string(SHOWN_TITLE) + "|ファイル[ DATA\\A.DAT ]が見つからないか、壊れています。\n"
                "アップデート用のメディアが破損しています。\nゲームのファイルは変更されていません。",
                answer(IDOK));
      EXPECT_EQ(0u, finish());
      EXPECT_EQ(folder_listing(game), before);
      EXPECT_EQ(file_state(in_game("A.DAT")).data, "old");
      EXPECT_TRUE(file_state(in_game("OLD.DAT")).exists);
    } else {
      EXPECT_EQ(MINIOK, answer(IDOK));
      EXPECT_EQ(0u, finish());
      EXPECT_TRUE(file_state(in_game("A.DAT")).data == a_data);
    }
  }
}

TEST_F(Ends, MissingSplashPictureAsksToRetryAndCancelEnds) {
  prepare();
  write_env(medium, update_lines());
  write_splash(stage);  // not on the medium: only the data file is copied over
  CopyFileW(widen(in_stage("update.itw")).c_str(), widen(on_medium("update.itw")).c_str(), FALSE);
  ASSERT_TRUE(start());
  EXPECT_EQ(std::string(SHOWN_TITLE) + "|ファイル[update.bmp]が開けません\nリトライしますか？",
            answer(IDCANCEL));
  EXPECT_EQ((DWORD)-1, finish());
}

TEST_F(Ends, ASecondStartEndsAtOnceWithoutAWindow) {
  prepare();
  ASSERT_EQ(0, pack());
  ASSERT_TRUE(start());
  std::string seen;
  ASSERT_NE(next_box(&seen), nullptr);  // the first waits at the confirmation
  UpdaterRun first = run;
  ASSERT_TRUE(start());
  EXPECT_EQ(0u, finish(20000));
  EXPECT_FALSE(shows_a_window());
  end_updater(&run);
  run = first;
  EXPECT_EQ(CONFIRM, answer(IDCANCEL));
  EXPECT_EQ(std::string(SHOWN_TITLE) + "|アップデートを中止しました。", answer(IDOK));
  EXPECT_EQ(0u, finish());
}

// A window of the class "WX7_TMCLASS", in any letter case, also counts as a running updater.
TEST_F(Ends, AnotherProgramsWindowClassStopsTheStart) {
  prepare();
  ASSERT_EQ(0, pack());
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"wx7_TmClass";
  ASSERT_NE(0, RegisterClassW(&window_class));
  HWND other = CreateWindowW(L"wx7_TmClass", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             window_class.hInstance, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(start());
  EXPECT_EQ(0u, finish(20000));
  EXPECT_FALSE(shows_a_window());
  DestroyWindow(other);
  UnregisterClassW(L"wx7_TmClass", window_class.hInstance);
  EXPECT_EQ(file_state(in_game("A.DAT")).data, "old");
}

// On a screen smaller than 640 x 480 the updater says so and ends with -1 (caption still empty).
// Needs such a screen: skips on a larger one, unless KIT_SMALL_SCREEN is set (the test run
// that starts it on a 640 x 400 screen), where a larger screen is a failure.
using SmallScreen = EndToEnd;
TEST_F(SmallScreen, EndsWithTheResolutionMessage) {
  if (GetSystemMetrics(SM_CYSCREEN) >= 480) {
    if (getenv("KIT_SMALL_SCREEN")) FAIL() << "the screen is not smaller than 640 x 480";
    GTEST_SKIP() << "needs a screen smaller than 640 x 480";
  }
  write_env(medium, update_lines());
  write_splash(medium);
  ASSERT_TRUE(start());
  EXPECT_EQ("|640*480以上の解像度で実行してください", answer(IDOK));
  EXPECT_EQ((DWORD)-1, finish());
}

// The program a user double-clicks: a windowed program (no console) carrying icon 101.
TEST(Program, IsWindowedAndCarriesItsIcon) {
  std::wstring path = built_program(UPDATER_EXE);
  HMODULE image = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(FindResourceW(image, MAKEINTRESOURCEW(101), (LPCWSTR)RT_GROUP_ICON), nullptr);
  FreeLibrary(image);
  FILE* file = _wfopen(path.c_str(), L"rb");
  ASSERT_NE(file, nullptr);
  unsigned char head[1024] = {};
  fread(head, 1, sizeof head, file);
  fclose(file);
  uint32_t pe = head[0x3C] | head[0x3D] << 8;
  ASSERT_LT(pe + 0x5E, sizeof head);
  EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, head[pe + 0x5C] | head[pe + 0x5D] << 8);
}

// A copy large enough to be interrupted while the progress dialog shows.
class LargeCopy : public Success {
 protected:
  void prepare_large(void) {
    prediction.enabled = false;  // interrupted on purpose: no dry run foresees the user
    prepare();
    HANDLE file = CreateFileW(widen(on_medium("DATA\\BIG.DAT")).c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 1LL << 30;
    SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
    write_file(in_game("BIG.DAT"), "old big");
    write_env(stage, update_lines() + "COPY3_F DATA\\BIG.DAT\r\nCOPY3_T BIG.DAT\r\n");
    ASSERT_EQ(0, pack());
  }
  // Waits for the progress dialog while BIG.DAT is copied.
  HWND progress_dialog(void) {
    DWORD begin = GetTickCount();
    while (GetTickCount() - begin < E2E_BOX_MS) {
      HWND box = robot_find_box(run.process.dwProcessId, nullptr, 1000);
      RobotText name;
      if (box && robot_control_text(box, 1012, &name) == 0 && strstr(name.sjis, "BIG.DAT"))
        return box;
    }
    return nullptr;
  }
  void expect_big_intact(void) {
    EXPECT_EQ(file_state(in_game("BIG.DAT")).data, "old big");
    for (const std::string& name : folder_listing(game))
      EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
  }
};

TEST_F(LargeCopy, CancelInTheProgressDialogFailsThatPair) {
  prepare_large();
  ASSERT_TRUE(start());
  EXPECT_EQ(CONFIRM, answer(IDOK));
  HWND progress = progress_dialog();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(0, robot_press(progress, IDCANCEL));
  EXPECT_EQ(std::string(SHOWN_TITLE) +
                "|ファイル[ DATA\\BIG.DAT ]のコピーに失敗しました\nディスク容量をチェックしてください",
            answer(IDOK));
  EXPECT_EQ(std::string(SHOWN_TITLE) + "|アップデートに失敗しました", answer(IDOK));
  EXPECT_EQ(0u, finish());
  expect_big_intact();
  EXPECT_EQ(file_state(in_game("OLD.DAT")).data, "old");  // no deletion after a cancelled pair
}

TEST_F(LargeCopy, ClosingTheMainWindowWhileCopyingEnds) {
  prepare_large();
  ASSERT_TRUE(start());
  EXPECT_EQ(CONFIRM, answer(IDOK));
  ASSERT_NE(progress_dialog(), nullptr);
  HWND main = FindWindowW(L"WX7_SS_CLASS", nullptr);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, finish());
  expect_big_intact();
}

// A logoff or shutdown in the middle of a copy: the system asks and the updater says no (it
// would leave the update half applied); a forced end still comes, and the updater ends before
// the system ends it, without its temporary file and with the old target as it was.
TEST_F(LargeCopy, EndOfTheSessionWhileCopyingEnds) {
  prepare_large();
  ASSERT_TRUE(start());
  EXPECT_EQ(CONFIRM, answer(IDOK));
  ASSERT_NE(progress_dialog(), nullptr);
  HWND main = updater_window(run.process.dwProcessId);
  ASSERT_NE(main, nullptr);
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF,
                                  SMTO_ABORTIFHUNG, 5000, &answer));
  EXPECT_EQ(answer, (DWORD_PTR)FALSE);
  EXPECT_EQ(STILL_ACTIVE, finish(500));  // asking changes nothing
  SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                      &answer);
  EXPECT_EQ(0u, finish(10000));
  expect_big_intact();
}

// An update killed and run again ends with the folder one uninterrupted run leaves (names,
// sizes, contents, attributes) and no temporary file of the killed copy. Killed while the
// first pair is copied (before any rename), while a later pair is copied (the pairs before it
// done) and at the end (the deletions and save files done, before the last box is answered).
// The deletions themselves take microseconds and cannot be caught from outside; a run killed
// after them covers a second run over deletions already made.
class Convergence : public Success {
 protected:
  static std::string big(unsigned seed) {
    std::string data(96u << 20, '\0');
    unsigned value = seed;
    for (size_t i = 0; i < data.size(); i += 4) {
      value = value * 1103515245u + 12345u;
      memcpy(&data[i], &value, 4);
    }
    return data;
  }
  // The sample update with two large pairs, the first and a later one.
  void prepare_large_pairs(void) {
    prepare();
    write_file(on_medium("DATA\\BIG1.DAT"), big(1));
    write_file(on_medium("DATA\\BIG2.DAT"), big(2));
    write_env(stage, update_lines() + "COPYPAK_F DATA\\BIG1.DAT\r\nCOPYPAK_T BIG1.DAT\r\n"
                                      "COPY3_F DATA\\BIG2.DAT\r\nCOPY3_T BIG2.DAT\r\n");
    ASSERT_EQ(0, pack());
    write_file(in_game("BIG1.DAT"), "old one", FILE_ATTRIBUTE_READONLY);
  }
  // The game folder as it was before the update.
  void fresh_game(void) {
    remove_tree(game);
    ASSERT_TRUE(make_folder(game));
    write_game();
    write_file(in_game("BIG1.DAT"), "old one", FILE_ATTRIBUTE_READONLY);
  }
  // Every file of the game folder: name, size, content hash and attributes.
  std::vector<std::string> snapshot(void) {
    std::vector<std::string> lines;
    for (const std::string& name : folder_listing(game)) {
      FileState state = file_state(in_game(name));
      unsigned long long hash = 0xCBF29CE484222325ull;
      for (unsigned char c : state.data) hash = (hash ^ c) * 0x100000001B3ull;
      char line[600];
      snprintf(line, sizeof line, "%s %zu %016llX %lX", name.c_str(), state.data.size(), hash,
               (unsigned long)state.attributes);
      lines.push_back(line);
    }
    return lines;
  }
  // One whole run, every box answered with OK.
  void run_through(void) {
    ASSERT_TRUE(start());
    EXPECT_EQ(CONFIRM, answer(IDOK));
    EXPECT_EQ(MINIOK, answer(IDOK));
    EXPECT_EQ(0u, finish());
  }
  // Waits for the progress dialog showing the file `name`.
  bool copying(const char* name) {
    DWORD begin = GetTickCount();
    while (GetTickCount() - begin < E2E_BOX_MS) {
      HWND box = robot_find_box(run.process.dwProcessId, nullptr, 1000);
      RobotText shown;
      if (box && robot_control_text(box, 1012, &shown) == 0 && strstr(shown.sjis, name))
        return true;
    }
    return false;
  }
};

TEST_F(Convergence, AKilledUpdateRunAgainEndsAsAnUninterruptedOne) {
  prediction.enabled = false;  // the killed runs end where no dry run ends
  prepare_large_pairs();
  run_through();
  std::vector<std::string> uninterrupted = snapshot();
  ASSERT_EQ(uninterrupted.size(), 5u);  // A.DAT BIG1.DAT BIG2.DAT KEEP.DAT 表示.DAT
  const char* const points[] = {"BIG1.DAT", "BIG2.DAT", "the end"};
  for (const char* point : points) {
    SCOPED_TRACE(point);
    fresh_game();
    ASSERT_TRUE(start());
    EXPECT_EQ(CONFIRM, answer(IDOK));
    if (strcmp(point, "the end") == 0) {
      std::string seen;
      ASSERT_NE(next_box(&seen), nullptr);
      EXPECT_EQ(MINIOK, seen);
    } else {
      ASSERT_TRUE(copying(point));
    }
    TerminateProcess(run.process.hProcess, 9);
    EXPECT_EQ(9u, finish());
    run_through();
    EXPECT_EQ(snapshot(), uninterrupted);
  }
}

}  // namespace
