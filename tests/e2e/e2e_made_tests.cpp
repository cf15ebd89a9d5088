// Media made by medium-make from an old and a new game folder, run by the real updater on a
// copy of the old folder: afterwards the game folder holds exactly the new one.
#include <map>
#include "e2e_fixture.h"

namespace {

// Box texts as answer() returns them, caption then "|" then message; each case expects exactly
// these two boxes, the confirmation and the success.
const char* const CONFIRM = "アップデート確認|「テストゲーム」のアップデートを開始します。";
const char* const MINIOK =
    "アップデート終了|アップデートは正常に終了しました。\n\n次回の起動時からは、アップデート済みの\n"
    "プログラムが実行されます。";

typedef std::map<std::string, std::string> Files;  // cp932 path below the folder -> bytes

// Every file below `root` with its bytes; a folder as its name and "/".
void read_tree(const std::string& root, const std::string& below, Files* files) {
  // Recursive walk: at the top `below` is empty, so paths carry no leading backslash, e.g. "DATA"
  // and then "DATA\\A.DAT".
  for (const std::string& name : folder_listing(below.empty() ? root : root + "\\" + below)) {
    std::string path = below.empty() ? name : below + "\\" + name;
    FileState state = file_state(root + "\\" + path);
    // A folder is stored as "/" so that an empty folder still counts as an entry, which is how the
    // last case checks that OLDDIR is left behind.
    if (state.attributes & FILE_ATTRIBUTE_DIRECTORY) {
      (*files)[path] = "/";
      read_tree(root, path, files);
    } else {
      (*files)[path] = state.data;
    }
  }
}

Files tree_of(const std::string& root) {
  Files files;
  read_tree(root, "", &files);
  return files;
}

// Upper-cased ASCII, so that names compare as Windows finds them.
Files folded(const Files& files) {
  Files out;
  for (const auto& f : files) {
    std::string name = f.first;
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    // Keys are assigned, so two names that differ only in letter case become one entry, and the
    // one later in the input's order wins; e.g. "data\\a.dat" becomes "DATA\\A.DAT".
    out[name] = f.second;
  }
  return out;
}

void write_tree(const std::string& root, const Files& files) {
  ASSERT_TRUE(make_folder(root));
  // Every folder is made in a first pass and every file in a second, so a file's folder exists
  // before the file is written.
  for (const auto& f : files) {
    if (f.second == "/") {
      ASSERT_TRUE(make_folder(root + "\\" + f.first));
    }
  }
  for (const auto& f : files)
    if (f.second != "/") write_file(root + "\\" + f.first, f.second);
}

class Made : public EndToEnd {};

TEST_F(Made, TheUpdaterTurnsTheOldFolderIntoTheNewOne) {
  // The description medium-make starts from: a title, a name, the fixture's `ini` file with a
  // section, and the read-me written next.
  write_file(in_stage("BASE.ENV"), "// 作成テスト\r\nAPPTITLE 春の|アップデート\r\nAPPNAME テストゲーム\r\n"
                                   "INIFILE " + ini + "\r\nINISECTION Sec\r\nREADME ReadMe.txt\r\n");
  write_file(in_stage("ReadMe.txt"), "read me\r\n");
  write_splash(stage, 480);
  // The old game is rebuilt before every case; it holds a nested folder, a name with a space and
  // non-ASCII characters, and a file and a folder that some new games drop.
  const Files old_game = {{"GAME.EXE", "MZ 1.00"},      {"TOOL.EXE", "MZ tool"},
                          {"DATA", "/"},                {"DATA\\A.DAT", "aaaa"},
                          {"DATA\\表示 用.DAT", "old"},  {"Music.pak", "music"},
                          {"GONE.TXT", "gone"},         {"OLDDIR", "/"},
                          {"OLDDIR\\X.DAT", "x"}};
  struct Case {
    const char* what;
    Files new_game;
    // Appended straight after the updater's quoted path, so a non-empty value must begin with a
    // space.
    std::wstring options;
    int code;        // medium-make's exit code
    Files left;      // what the update leaves beyond the new folder
  } cases[] = {
      {"new, changed, deleted and the program",
       {{"GAME.EXE", "MZ 1.01"}, {"TOOL.EXE", "MZ tool"}, {"DATA", "/"},
        {"DATA\\A.DAT", std::string(300000, 'a')}, {"DATA\\表示 用.DAT", "new"},
        {"DATA\\新しい.DAT", "fresh"}, {"Music.pak", "music"}, {"OLDDIR", "/"}},
       L"", 0, {}},
      {"names in another case, a read-only target",
       {{"game.exe", "MZ 1.00"}, {"TOOL.EXE", "MZ tool"}, {"data", "/"}, {"data\\a.dat", "AAAA"},
        {"DATA\\表示 用.DAT", "old"}, {"MUSIC.PAK", "music 2"}, {"GONE.TXT", "gone"},
        {"OLDDIR", "/"}, {"OLDDIR\\X.DAT", "x"}},
       L"", 0, {}},
      {"two changed programs, --exe names one",
       {{"GAME.EXE", "MZ 1.01"}, {"TOOL.EXE", "MZ tool 2"}, {"DATA", "/"}, {"DATA\\A.DAT", "aaaa"},
        {"DATA\\表示 用.DAT", "old"}, {"Music.pak", "music"}, {"GONE.TXT", "gone"},
        {"OLDDIR", "/"}, {"OLDDIR\\X.DAT", "x"}},
       L" --exe game.exe", 0, {}},
      {"a folder the new game lacks stays, emptied (a warning)",
       {{"GAME.EXE", "MZ 1.00"}, {"TOOL.EXE", "MZ tool"}, {"DATA", "/"}, {"DATA\\A.DAT", "aaaa"},
        {"DATA\\表示 用.DAT", "old"}, {"Music.pak", "music"}, {"GONE.TXT", "gone"}},
       L"", 2, {{"OLDDIR", "/"}}},
  };
  // Numbers the per-case folders, new0/made0, new1/made1 and so on, so one case never reads
  // another's output.
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string new_game = in_stage("new" + std::to_string(number));
    std::string made = folder + "\\made" + std::to_string(number++);
    // The previous case updated the game folder, so it is removed and written again from old_game.
    remove_tree(game);
    write_tree(game, old_game);
    // Music.pak is read-only in every case; the second case changes its bytes, so the updater must
    // replace a read-only target there.
    SetFileAttributesW(widen(in_game("Music.pak")).c_str(), FILE_ATTRIBUTE_READONLY);
    write_tree(new_game, c.new_game);
    std::wstring line = L"\"" + built_program(MEDIUM_MAKE_EXE) + L"\" \"" + widen(full_path(game)) +
                        L"\" \"" + widen(full_path(new_game)) + L"\" \"" + widen(full_path(made)) +
                        L"\" --env \"" + widen(full_path(in_stage("BASE.ENV"))) + L"\" --updater \"" +
                        built_program(UPDATER_EXE) + L"\"" + c.options;
    // cmd redirects medium-make's output into made.txt in `folder`, whose text is shown when the
    // exit code is not the expected one.
    int made_code = run_program(L"cmd /c \"" + line + L" > made.txt 2>&1\"", folder);
    ASSERT_EQ(c.code, made_code) << file_state(folder + "\\made.txt").data;
    // Points the fixture's medium at the made folder, so start() runs the updater that medium-make
    // put there.
    medium = made;
    ASSERT_TRUE(start());
    EXPECT_EQ(CONFIRM, answer(IDOK));
    EXPECT_EQ(MINIOK, answer(IDOK));
    EXPECT_EQ(0u, finish());
    Files expected = c.new_game;
    // insert keeps new_game's entry on a clash; left only adds what the update leaves, such as the
    // emptied OLDDIR.
    expected.insert(c.left.begin(), c.left.end());
    // Both sides are folded, so a name whose case differs, such as the second case's "game.exe"
    // against a folder holding "GAME.EXE", still matches.
    EXPECT_EQ(folded(tree_of(game)), folded(expected));
  }
}

}  // namespace
