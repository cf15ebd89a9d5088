// The medium checker, one small medium per mistake: each case changes the sound medium in
// one way and expects its finding (level, file, line and a part of the text) and the exit
// code. The sound medium itself has no findings, and the report shows the effective settings.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "display_double.h"
#include "findings.h"
#include "frame_double.h"
#include "medium_builder.h"
#include "medium_check.h"
#include "resfs_files.h"

namespace {

// One finding a case must produce. The test matches it by level, by the exact file and line, and
// by the text appearing anywhere in the finding's text.
struct Expected {
  FindingLevel level;
  // Compared as an exact string. An archive member is written as "ARCHIVE[MEMBER]", and "" means a
  // finding about the medium as a whole, such as a file found nowhere.
  const char* file;  // the finding's file
  int line;          // 0: none
  // Matched as a substring, so a row can quote only the part of the message that matters. A null
  // text means the case expects no findings at all, and then file and line are never read.
  const char* text;  // a part of its text
};

// One row of the table. The name becomes the test's parameter name, the change is applied to the
// sound medium before it is written, and exit_code is what check_medium must return. In the table,
// error rows expect 1, warning-only rows expect 2 and rows without a finding expect 0.
struct MediumCase {
  const char* name;
  // A plain function pointer, so each row's lambda must capture nothing. That is why the rows
  // reach shared data only through globals and the helpers below.
  void (*change)(MediumParts& parts);
  int exit_code;
  Expected finding;
};

// Found by argument-dependent lookup in this namespace, so gtest prints a failing parameter as its
// case name rather than as raw bytes.
void PrintTo(const MediumCase& c, std::ostream* os) { *os << c.name; }

std::string env_with(const std::string& extra) { return std::string(kSoundEnv) + extra; }

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // The next search starts past the inserted text. Without that, a `to` that contains `from` would
  // be found and replaced again without end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// `text` without its lines that begin with `start`.
std::string without(const std::string& text, const std::string& start) {
  // Keeps each line, with its line feed, unless it begins with `start`. Because it matches a
  // prefix, "COPY1_" drops both COPY1_F and COPY1_T.
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    // The end is taken just past the '\n' so the kept line keeps its line feed. A last line
    // without a line feed runs to the end of the text.
    end = end == std::string::npos ? text.size() : end + 1;
    // compare() looks at no more than the bytes that remain, so a line shorter than `start` simply
    // does not match and is kept.
    if (text.compare(at, start.size(), start) != 0) out += text.substr(at, end - at);
    at = end;
  }
  return out;
}

// ASCII text as UTF-16 little-endian bytes (what Notepad's "Unicode" writes).
std::string utf16le(const std::string& text) {
  // Puts a zero byte after each byte and adds no byte order mark. It is right only for ASCII text,
  // which is all the rows pass it.
  std::string out;
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

std::string lines_of(int count, const char* stem) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(stem) + std::to_string(i) + " x\n";
  return text;
}

// A splash picture ImageMagick wrote (make_splashes.sh), from the test's build folder; the
// scratch folder of each test lies inside it.
std::string written_by_imagemagick(const char* name) {
  // The relative path works because the current directory is the test's scratch folder, which lies
  // inside the build folder that holds the pictures.
  FILE* file = fopen((std::string("../") + name + ".bmp").c_str(), "rb");
  // A missing picture fails the case here with its name, and the row then goes on with an empty
  // bitmap rather than stopping.
  EXPECT_TRUE(file) << name;
  if (!file) return std::string();
  std::string bytes = read_rest(file);
  fclose(file);
  return bytes;
}

// At 480 x 280, c + 3r already runs from 0 to 255 along row 0, so every index up to 255 is used.
// That gives the "256 colours used" the BitmapMoreThan220Colours row expects.
int all_colours(int c, int r) { return (c + r * 3) % 256; }

// The file names findings carry for members of the default archive, in the form "ARCHIVE[MEMBER]".
const char kPak[] = "UPDATE.PAK[UPDATE.ENV]";
const char kBmp[] = "UPDATE.PAK[update.bmp]";
const char kSum[] = "UPDATE.PAK[UPDATE.SUM]";

// Each row changes the sound medium in one way and names the one finding it must cause. Other
// findings may appear as well, limited only by the exit code. Rows with a null text must leave the
// medium with no findings. The letter-case rows are compiled only where the file system tells
// cases apart. The ImageMagick rows read pictures from the build folder.
const MediumCase kCases[] = {
    {"KeyWithoutValue", [](MediumParts& m) { m.env = env_with("DELSAVE\nSAVENAME SAVE\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "DELSAVE has no value on its line: the updater takes the next token, \"SAVENAME\" (line 10)"}},
    {"ValueEndsTheFile", [](MediumParts& m) { m.env = env_with("CONFIGNAME\n"); m.env_plain = true; }, 1,
     {FINDING_ERROR, "UPDATE.ENV", 9, "CONFIGNAME has no value and nothing follows it: the updater takes \"0\""}},
    {"KeyJoinedByEquals", [](MediumParts& m) { m.env = env_with("DELSAVE=1\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "\"DELSAVE=1\" is one token: an equals sign does not separate, so the updater does not find DELSAVE; write \"DELSAVE 1\""}},
    {"ValueStartsWithEquals", [](MediumParts& m) { m.env = env_with("SAVENAME = SAVE\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "SAVENAME's value \"=\" starts with \"=\""}},
    {"SettingCutAt79Bytes",
     [](MediumParts& m) { m.env = env_with("DELETE_1 " + std::string(80, 'n') + "TAIL\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "line longer than 79 bytes: the updater keeps its first 79 bytes and reads the rest (\"nnnnnnnnnnTAIL\")"}},
    {"CommentCutAt79Bytes",
     [](MediumParts& m) { m.env = env_with("/" + std::string(78, '-') + "note\n"); }, 2,
     {FINDING_WARNING, kPak, 9, "comment longer than 79 bytes: the updater reads its rest as a setting line with the key \"note\""}},
    {"CommentCutIntoAKey",
     [](MediumParts& m) { m.env = env_with("/" + std::string(78, '-') + "DELSAVE 1\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "with the key \"DELSAVE\""}},
    {"LinesPastThe200th",
     [](MediumParts& m) { m.env = env_with(lines_of(193, "NOTE") + "/ the last ones\nSAVENAME SAVE\nDELSAVE 1\n"); }, 1,
     {FINDING_ERROR, kPak, 203, "stores only 200 lines: this line and 1 more setting line after it are never read, SAVENAME"}},
    {"ByteOrderMark", [](MediumParts& m) { m.env = "\xEF\xBB\xBF" + std::string(kSoundEnv).substr(17); }, 1,
     {FINDING_ERROR, kPak, 1, "the file begins with a UTF-8 byte order mark: the updater reads the first key as three more bytes and \"APPTITLE\""}},
    {"Utf8Text",  // 星の丘 in UTF-8
     [](MediumParts& m) { m.env = env_with("/ note\nDELETE_1 \xE6\x98\x9F\xE3\x81\xAE\xE4\xB8\x98.DAT\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "the file is UTF-8 text: the updater reads Shift-JIS"}},
    // Encodings and line ends the updater cannot read as lines of Shift-JIS.
    {"Utf16WithByteOrderMark", [](MediumParts& m) { m.env = "\xFF\xFE" + utf16le(kSoundEnv); }, 1,
     {FINDING_ERROR, kPak, 1, "the file is UTF-16 little-endian text (Notepad's \"Unicode\")"}},
    {"Utf16BigEndian", [](MediumParts& m) { m.env = "\xFE\xFF" + utf16le(kSoundEnv).substr(1) + '\0'; }, 1,
     {FINDING_ERROR, kPak, 1, "the file is UTF-16 big-endian text"}},
    {"Utf16WithoutByteOrderMark", [](MediumParts& m) { m.env = utf16le(kSoundEnv); }, 1,
     {FINDING_ERROR, kPak, 1, "UTF-16 little-endian text without a byte order mark"}},
    {"MacLineEnds", [](MediumParts& m) { m.env = replaced(kSoundEnv, "\n", "\r"); }, 1,
     {FINDING_ERROR, kPak, 1, "the lines end with CR alone (old Mac line ends)"}},
    {"LineBeginsWithNul", [](MediumParts& m) { m.env = env_with(std::string("\0DELSAVE 1\n", 11)); }, 1,
     {FINDING_ERROR, kPak, 9, "the line begins with a NUL byte: the updater takes the whole line as a comment"}},
    // Nothing to do, keys left out, keys the updater does not read.
    {"EmptyFile", [](MediumParts& m) { m.env = ""; }, 1,
     {FINDING_ERROR, kPak, 0, "the file holds no setting (it is empty)"}},
    {"OnlyComments", [](MediumParts& m) { m.env = "/ one\n\n/ two\n"; }, 1,
     {FINDING_ERROR, kPak, 0, "the file holds no setting (comments and empty lines only)"}},
    {"NothingCopiedOrDeleted", [](MediumParts& m) { m.env = without(kSoundEnv, "COPY1_"); }, 2,
     {FINDING_WARNING, kPak, 0, "the update copies nothing and deletes nothing"}},
    {"InifileMissing", [](MediumParts& m) { m.env = without(kSoundEnv, "INIFILE"); }, 1,
     {FINDING_ERROR, kPak, 0, "INIFILE is missing: the updater looks for the installation record under its default"}},
    {"InisectionMissing", [](MediumParts& m) { m.env = without(kSoundEnv, "INISECTION"); }, 1,
     {FINDING_ERROR, kPak, 0, "INISECTION is missing"}},
    {"ApptitleMissing", [](MediumParts& m) { m.env = without(kSoundEnv, "APPTITLE"); }, 2,
     {FINDING_WARNING, kPak, 0, "APPTITLE is missing: the player sees the default"}},
    {"AppnameMissing", [](MediumParts& m) { m.env = without(kSoundEnv, "APPNAME"); }, 2,
     {FINDING_WARNING, kPak, 0, "APPNAME is missing"}},
    {"UnknownKey", [](MediumParts& m) { m.env = env_with("TITLE Hoshi\n"); }, 2,
     {FINDING_WARNING, kPak, 9, "\"TITLE\" is not a key the updater reads: the line is ignored"}},
    // Values cut at the first space; a number that is none.
    {"TitleWithSpaces",
     [](MediumParts& m) { m.env = replaced(kSoundEnv, "APPTITLE Sample|Update", "APPTITLE Hoshi no Oka Update 1.02"); }, 2,
     {FINDING_WARNING, kPak, 2, "APPTITLE takes \"Hoshi\" only: a value ends at the first space, so the updater drops \"no Oka Update 1.02\" (write \"|\""}},
    {"TrailingCommentAfterAValue",
     [](MediumParts& m) { m.env = replaced(kSoundEnv, "COPY1_T NEW.DAT", "COPY1_T NEW.DAT # the manual"); }, 2,
     {FINDING_WARNING, kPak, 8, "COPY1_T takes \"NEW.DAT\" only: a value ends at the first space, so the updater drops \"# the manual\""}},
    {"NumberThatIsNone", [](MediumParts& m) { m.env = env_with("DELCONFIG yes\n"); }, 2,
     {FINDING_WARNING, kPak, 9, "DELCONFIG \"yes\" is not a number: the updater takes 0"}},
    // Targets and deletions outside the game folder.
    {"TargetClimbsOut", [](MediumParts& m) { m.env = env_with("COPY2_F NEW.DAT\nCOPY2_T ..\\GAMEDATA.PAK\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "COPY2_T \"..\\GAMEDATA.PAK\" climbs out of the game folder"}},
    {"TargetOnADrive", [](MediumParts& m) { m.env = env_with("COPY2_F NEW.DAT\nCOPY2_T C:\\Windows\\X.TXT\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "COPY2_T \"C:\\Windows\\X.TXT\" names a drive"}},
    {"TargetAbsolute", [](MediumParts& m) { m.env = env_with("COPY2_F NEW.DAT\nCOPY2_T \\Windows\\X.TXT\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "is an absolute path"}},
    {"TargetOnAShare", [](MediumParts& m) { m.env = env_with("COPY2_F NEW.DAT\nCOPY2_T \\\\server\\share\\X.TXT\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "names a network share"}},
    {"DeletionClimbsOut", [](MediumParts& m) { m.env = env_with("DELETE_1 ..\\..\\boot.ini\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "DELETE_1 \"..\\..\\boot.ini\" climbs out of the game folder"}},
    {"DeletionClimbsOutAfterAFolder", [](MediumParts& m) { m.env = env_with("DELETE_1 SUB\\..\\..\\X.DAT\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "climbs out of the game folder"}},
    // A damaged archive is said to be one (the members it hides are missing besides).
    {"ArchiveCut", [](MediumParts& m) { m.damage_archive = [](std::string& a) { a.resize(a.size() - 10); }; }, 1,
     {FINDING_ERROR, "UPDATE.PAK", 0, "the archive is damaged: cut at byte"}},
    {"ArchiveMagicFlipped", [](MediumParts& m) { m.damage_archive = [](std::string& a) { a[0] ^= 1; }; }, 1,
     {FINDING_ERROR, "UPDATE.PAK", 0, "the archive is damaged: not an archive of a known format"}},
    // What the medium lacks, or holds twice.
    {"UpdaterMissing", [](MediumParts& m) { m.with_updater = false; }, 1,
     {FINDING_ERROR, "", 0, "updater.exe is not on the medium"}},
    {"PlainEnvBesideTheArchive", [](MediumParts& m) { m.plain_files.push_back({"UPDATE.ENV", kSoundEnv}); }, 2,
     {FINDING_WARNING, "UPDATE.ENV", 0, "the updater reads this UPDATE.ENV beside it and never UPDATE.PAK[UPDATE.ENV]"}},
    {"CopySourceIsAFolder",
     [](MediumParts& m) { m.with_source = false; m.plain_files.push_back({"NEW.DAT\\inside.txt", "x"}); }, 1,
     {FINDING_ERROR, kPak, 7, "COPY1_F \"NEW.DAT\" is a folder on the medium, not a file"}},
    {"ReadMeIsAFolder",
     [](MediumParts& m) { m.with_readme = false; m.plain_files.push_back({"ReadMe.txt\\inside.txt", "x"}); }, 1,
     {FINDING_ERROR, kPak, 4, "the read-me \"ReadMe.txt\" is a folder on the medium, not a file"}},
    {"ShiftJisText",  // 星の丘 in Shift-JIS: no finding
     [](MediumParts& m) { m.env = env_with("DELETE_1 \x90\xAF\x82\xCC\x8B\x75.DAT\n"); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    // Names the updater refuses before it touches anything (the same rule as the updater's).
    {"TargetIsAFolderForm", [](MediumParts& m) { m.env = env_with("COPY2_F NEW.DAT\nCOPY2_T SUB\\\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "COPY2_T \"SUB\\\" is not a file the updater can write: names a folder"}},
    {"TargetIsADevice", [](MediumParts& m) { m.env = env_with("COPY2_F NEW.DAT\nCOPY2_T aux.dat\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "COPY2_T \"aux.dat\" is not a file the updater can write: a device name"}},
    {"DeletionOfADevice", [](MediumParts& m) { m.env = env_with("DELETE_1 LPT1\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "DELETE_1 \"LPT1\" is not a file the updater can delete: a device name"}},
    {"ConfigurationNameOfADevice", [](MediumParts& m) { m.env = env_with("DELCONFIG 1\nCONFIGNAME con\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "CONFIGNAME \"con.SAV\" is not a file the updater can delete: a device name"}},
    {"CopyPairTen", [](MediumParts& m) { m.env = env_with("COPY10_F NEW.DAT\nCOPY10_T NEW.DAT\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "\"COPY10_F\" is not a key the updater reads (the copy pairs are COPYPAK and COPY1 to COPY9 only)"}},
    {"DeleteTen", [](MediumParts& m) { m.env = env_with("DELETE_10 OLD.DAT\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "\"DELETE_10\" is not a key the updater reads (the deletions are DELETE_1 to DELETE_9 only)"}},
    {"ExecutableKeyWithoutSuffix",
     [](MediumParts& m) { m.env = env_with("COPYEXE_F NEW.DAT\nCOPYEXE_T GAME.EXE\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "\"COPYEXE_F\" is not a key the updater reads (the updater's key is COPYEXE_F_NP)"}},
    {"MisspelledKey", [](MediumParts& m) { m.env = env_with("DELETE_1 OLD.DAT\nSAVNAME SAVE\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "\"SAVNAME\" is not a key the updater reads (1 letter from SAVENAME)"}},
    {"LowerCaseKey", [](MediumParts& m) { m.env = env_with("delete_1 OLD.DAT\n"); }, 2,
     {FINDING_WARNING, kPak, 9, "\"delete_1\" is not written in upper case: the updater finds it all the same, as DELETE_1"}},
    {"IndentedKey", [](MediumParts& m) { m.env = env_with("  DELETE_1 OLD.DAT\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "the line starts with a space: the updater stores it with an empty key and never finds \"DELETE_1\""}},
    {"SameKeyTwice", [](MediumParts& m) { m.env = env_with("APPNAME Other\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "APPNAME again: the updater uses the first one, on line 3, and never this value"}},
    {"SameKeyTwiceSameValue", [](MediumParts& m) { m.env = env_with("APPNAME Sample\n"); }, 2,
     {FINDING_WARNING, kPak, 9, "APPNAME again: the updater uses the first one, on line 3 (the same value)"}},
    {"PairWithOneHalf", [](MediumParts& m) { m.env = env_with("COPY2_F NEW.DAT\n"); }, 1,
     {FINDING_ERROR, kPak, 9, "COPY2_F without COPY2_T: the updater skips the pair"}},
    {"NullConfigName", [](MediumParts& m) { m.env = env_with("DELCONFIG 1\nCONFIGNAME NULL\n"); }, 1,
     {FINDING_ERROR, kPak, 10, "CONFIGNAME NULL does not mean \"nothing\" here: the updater deletes NULL.SAV"}},
    {"NullSaveNameWithoutFlag", [](MediumParts& m) { m.env = env_with("SAVENAME null\n"); }, 2,
     {FINDING_WARNING, kPak, 9, "SAVENAME NULL does not mean \"nothing\" here"}},
    {"ReadOnPastTheFileSuppliesAKey",
     [](MediumParts& m) { m.members.push_back({"UPDATE.FOO", "DELSAVE 1\n"}); }, 1,
     {FINDING_ERROR, kPak, 8, "reading on past the end of the file into the member UPDATE.FOO after it, the updater finds DELSAVE (value \"1\")"}},
    {"ReadOnPastTheFileSuppliesAValue",
     [](MediumParts& m) { m.env = env_with("SAVENAME\n"); m.members.push_back({"UPDATE.FOO", "OOPS\n"}); }, 1,
     {FINDING_ERROR, kPak, 9, "SAVENAME has no value on its line: reading on past the end of the file into the member UPDATE.FOO after it, the updater takes \"OOPS\""}},
    {"LastLineWithoutLineFeed",
     [](MediumParts& m) { m.env = env_with("SAVENAME SAVE"); m.members.push_back({"UPDATE.FOO", "X\n"}); }, 1,
     {FINDING_ERROR, kPak, 9, "the last line has no line feed: inside the archive the updater reads on into the member UPDATE.FOO after it"}},
    {"LastLineWithoutLineFeedBeforeALineFeed",  // what follows ends the line at once: no harm
     [](MediumParts& m) { m.env = env_with("SAVENAME SAVE"); m.members.push_back({"UPDATE.FOO", "\r\nX\n"}); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"LineOf79BytesIsWhole",
     [](MediumParts& m) { m.env = env_with("DELETE_1 " + std::string(70, 'n') + "\n"); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"EnvUnderAFolderName",
     [](MediumParts& m) { m.with_env = false; m.members.push_back({"files\\UPDATE.ENV", kSoundEnv}); }, 1,
     {FINDING_ERROR, "UPDATE.PAK", 0, "member \"files\\UPDATE.ENV\" is stored under a folder name"}},
    {"TrailByteBackslashIsNoFolder",  // 表 is 95 5C: its second byte is no separator
     [](MediumParts& m) { m.members.push_back({"\x95\x5C.DAT", "x"}); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"EnvOnlyUnderAFolderName",
     [](MediumParts& m) { m.with_env = false; m.members.push_back({"files\\UPDATE.ENV", kSoundEnv}); }, 1,
     {FINDING_ERROR, "", 0, "UPDATE.ENV is found nowhere (UPDATE.PAK holds it under a folder name)"}},
    {"CopySourceMissing", [](MediumParts& m) { m.with_source = false; m.with_sums = false; }, 1,
     {FINDING_ERROR, kPak, 7, "COPY1_F \"NEW.DAT\" is not on the medium: the copy fails"}},
    // The sum list against the copy sources (the sound medium lists NEW.DAT).
    {"SumSourceByteFlipped", [](MediumParts& m) { m.plain_files.push_back({"NEW.DAT", "new dbta"}); }, 1,
     {FINDING_ERROR, kSum, 0, "COPY1_F \"NEW.DAT\" has other bytes than listed (SHA-256 "}},
    {"SumSourceCutShort", [](MediumParts& m) { m.plain_files.push_back({"NEW.DAT", "new"}); }, 1,
     {FINDING_ERROR, kSum, 0, "COPY1_F \"NEW.DAT\" has 3 bytes, the list says 8: the updater stops before any change"}},
    {"SumSourceMissing", [](MediumParts& m) { m.with_source = false; }, 1,
     {FINDING_ERROR, kPak, 7, "COPY1_F \"NEW.DAT\" is not on the medium: the updater's check against UPDATE.SUM stops the update before any change (\"ファイル[ NEW.DAT ]が見つからないか、壊れています。\")"}},
    {"SumSourceNotListed",
     [](MediumParts& m) { m.env = env_with("COPY2_F OTHER.DAT\nCOPY2_T OTHER.DAT\n"); m.plain_files.push_back({"OTHER.DAT", "x"}); }, 1,
     {FINDING_ERROR, kSum, 0, "COPY2_F \"OTHER.DAT\" is not listed: the updater stops before any change (\"ファイル[ OTHER.DAT ]が見つからないか、壊れています。\")"}},
    {"SumListedInAnotherCase", [](MediumParts& m) { m.sums = sum_line("new.dat", kNewData); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"SumLineUnreadable",  // name first: the updater passes over the line
     [](MediumParts& m) { m.sums += "NEW.DAT 8 " + std::string(64, '0') + "\r\n"; }, 2,
     {FINDING_WARNING, kSum, 3, "not a line of the list (SHA-256 in 64 hexadecimal digits, a space, the size in bytes, a space, the name): the updater passes over it"}},
    {"SumListBesideTheUpdaterWins",  // a plain file comes before the archive's older list
     [](MediumParts& m) { m.sums = sum_line("NEW.DAT", "old data"); m.plain_files.push_back({"UPDATE.SUM", sum_line("NEW.DAT", kNewData)}); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"SumListMissing", [](MediumParts& m) { m.with_sums = false; }, 2,
     {FINDING_WARNING, "", 0, "the medium has no UPDATE.SUM: the updater copies its sources unchecked, so a damaged disc or download goes into the game folder unnoticed; add the list with \"medium-check --write-sums MEDIUM_FOLDER\""}},
    {"SumListMissingWithoutCopies",  // nothing to list
     [](MediumParts& m) { m.with_sums = false; m.env = without(kSoundEnv, "COPY1_") + "DELETE_1 OLD.DAT\n"; }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"CopySourceOnlyInTheArchive",
     [](MediumParts& m) { m.with_source = false; m.members.push_back({"NEW.DAT", "x"}); }, 1,
     {FINDING_ERROR, kPak, 7, "it is in UPDATE.PAK[NEW.DAT], but copies read plain files beside the updater"}},
    {"ReadMeMissing", [](MediumParts& m) { m.with_readme = false; }, 1,
     {FINDING_ERROR, kPak, 4, "the read-me \"ReadMe.txt\" is not on the medium"}},
#ifndef _WIN32  // Windows opens the name in any case: no finding there
    {"ReadMeInAnotherCase",
     [](MediumParts& m) { m.with_readme = false; m.plain_files.push_back({"README.TXT", "x"}); }, 2,
     {FINDING_WARNING, kPak, 4, "the read-me \"ReadMe.txt\" is on the medium only as \"README.TXT\""}},
    {"CopySourceInAnotherCase",
     [](MediumParts& m) { m.with_source = false; m.plain_files.push_back({"new.dat", kNewData}); }, 2,
     {FINDING_WARNING, kPak, 7, "COPY1_F \"NEW.DAT\" is on the medium only as \"new.dat\""}},
    // The update source spelt in another case: Windows finds it, so the check does too.
    {"ArchiveInAnotherCase", [](MediumParts& m) { m.archive_name = "update.PAK"; }, 2,
     {FINDING_WARNING, "update.PAK", 0, "the updater looks for UPDATE.PAK: Windows finds it in another letter case"}},
    {"FolderAndMarkerInAnotherCase",
     [](MediumParts& m) {
       // Leaves the archive, now renamed OTHER.PAK, without UPDATE.ENV, update.bmp and update.itw.
       // That way the mixed-case folder below is where the checker has to find them.
       m.with_env = m.with_bmp = m.with_itw = false;
       m.archive_name = "OTHER.PAK";
       // Assigning replaces every extra plain file. m.sums still holds the sound list here,
       // because nothing above changes it.
       m.plain_files = {{"Update\\pk.bat", ""}, {"Update\\update.env", kSoundEnv},
                        {"Update\\update.bmp", bmp_picture(BmpShape())}, {"Update\\Update.ITW", itw_file()},
                        {"Update\\Update.Sum", m.sums}};
     }, 2,
     {FINDING_WARNING, "Update\\pk.bat", 0, "the updater looks for UPDATE\\PK.BAT"}},
    {"TwoSpellingsOfTheArchive", [](MediumParts& m) { m.plain_files.push_back({"update.pak", "x"}); }, 1,
     {FINDING_ERROR, "", 0, "\"UPDATE.PAK\" and \"update.pak\" are one name to Windows"}},
    {"CopySourceFolderInAnotherCase",
     [](MediumParts& m) { m.env = env_with("COPY2_F extra\\MANUAL.TXT\nCOPY2_T MANUAL.TXT\n");
                          // The list names the file in the medium's own spelling, so the source is
                          // listed and its bytes match. The only finding left is the letter-case
                          // warning that the exit code 2 expects.
                          m.sums += sum_line("EXTRA\\MANUAL.TXT", "x");
                          // The name carries a "\" folder, so the file is written inside a folder
                          // EXTRA beside the updater.
                          m.plain_files.push_back({"EXTRA\\MANUAL.TXT", "x"}); }, 2,
     {FINDING_WARNING, kPak, 9, "COPY2_F \"extra\\MANUAL.TXT\" is on the medium only as \"EXTRA\\MANUAL.TXT\""}},
#endif
    {"BitmapMissing", [](MediumParts& m) { m.with_bmp = false; }, 1,
     {FINDING_ERROR, "", 0, "update.bmp is found nowhere: the player gets"}},
    {"DataFileMissing", [](MediumParts& m) { m.with_itw = false; }, 1,
     {FINDING_ERROR, "", 0, "update.itw is found nowhere"}},
    {"BitmapNotABmp", [](MediumParts& m) { m.bmp = "GIF89a and more"; }, 1,
     {FINDING_ERROR, kBmp, 0, "not a BMP file"}},
    {"BitmapOneBit",
     [](MediumParts& m) { BmpShape s; s.bits = 1; s.entries = 2; m.bmp = bmp_picture(s); }, 1,
     {FINDING_ERROR, kBmp, 0, "1 bit per pixel: the updater draws only 4- and 8-bit pictures"}},
    {"BitmapTrueColour",
     [](MediumParts& m) { BmpShape s; s.bits = 24; s.entries = 0; m.bmp = bmp_picture(s); }, 1,
     {FINDING_ERROR, kBmp, 0, "24 bits per pixel"}},
    {"BitmapFourBitOddWidth",
     [](MediumParts& m) { BmpShape s; s.bits = 4; s.entries = 16; s.width = 479; m.bmp = bmp_picture(s); }, 2,
     {FINDING_WARNING, kBmp, 0, "4 bits per pixel with an odd width (479 x 280, not 480 x 280): the updater draws one column more"}},
    {"BitmapFourBitEven",  // a 16-colour picture of the right size is fine
     [](MediumParts& m) { BmpShape s; s.bits = 4; s.entries = 16; m.bmp = bmp_picture(s); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"BitmapCompressed",
     [](MediumParts& m) { BmpShape s; s.compression = 1; m.bmp = bmp_picture(s); }, 1,
     {FINDING_ERROR, kBmp, 0, "the picture is stored RLE8 (compression 1)"}},
    {"BitmapMoreThan220Colours",
     [](MediumParts& m) { BmpShape s; s.entries = 256; s.pixel = all_colours; m.bmp = bmp_picture(s); }, 2,
     {FINDING_WARNING, kBmp, 0, "use colour indices above 219 (up to 255; 256 colours used)"}},
    {"BitmapPixelOffsetDiffers",
     [](MediumParts& m) { BmpShape s; s.gap = 4; s.offset_shift = 0; m.bmp = bmp_picture(s); }, 2,
     {FINDING_WARNING, kBmp, 0, "the file header puts the pixels at byte 938, but the updater reads them from byte 934"}},
    {"BitmapOtherSize",
     [](MediumParts& m) { BmpShape s; s.width = 640; s.height = -400; m.bmp = bmp_picture(s); }, 2,
     {FINDING_WARNING, kBmp, 0, "the picture is 640 x 400, not 480 x 280; columns past 480 lie outside the window and past the page, cut off; rows past 280 are covered by the title band"}},
    {"BitmapShortFileSizeField",
     [](MediumParts& m) { m.bmp = bmp_picture(BmpShape()); m.bmp[2] = char(m.bmp[2] - 100); }, 2,
     {FINDING_WARNING, kBmp, 0, "1 of the 280 rows lie past the bytes the loader reads"}},
    // Pictures as another writer saves them.
    {"ImageMagickSound", [](MediumParts& m) { m.bmp = written_by_imagemagick("sound"); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"ImageMagickTwoColours", [](MediumParts& m) { m.bmp = written_by_imagemagick("two_colours"); }, 1,
     {FINDING_ERROR, kBmp, 0, "1 bit per pixel: the updater draws only 4- and 8-bit pictures, so the splash stays black"}},
    {"ImageMagickSixteenColoursOddWidth", [](MediumParts& m) { m.bmp = written_by_imagemagick("sixteen_odd"); }, 2,
     {FINDING_WARNING, kBmp, 0, "4 bits per pixel with an odd width (481 x"}},
    {"ImageMagickSixteenColours", [](MediumParts& m) { m.bmp = written_by_imagemagick("sixteen"); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    // The README's recipe (scripts/make-splash) writes 8 bits even for 2 and 16 colours.
    {"RecipeTwoColours", [](MediumParts& m) { m.bmp = written_by_imagemagick("recipe_two_colours"); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"RecipeSixteenColours", [](MediumParts& m) { m.bmp = written_by_imagemagick("recipe_sixteen"); }, 0,
     {FINDING_ERROR, nullptr, 0, nullptr}},
    {"ImageMagickCompressed", [](MediumParts& m) { m.bmp = written_by_imagemagick("rle"); }, 1,
     {FINDING_ERROR, kBmp, 0, "the picture is stored RLE8 (compression 1)"}},
    {"ImageMagickFullPalette", [](MediumParts& m) { m.bmp = written_by_imagemagick("full"); }, 2,
     {FINDING_WARNING, kBmp, 0, "pixels use colour indices above 219"}},
    {"FolderWithoutMarker",
     [](MediumParts& m) { m.plain_files.push_back({"UPDATE\\UPDATE.ENV", kSoundEnv}); }, 2,
     {FINDING_WARNING, "UPDATE\\UPDATE.ENV", 0, "not used: the folder UPDATE has no PK.BAT"}},
    {"EnvMissing", [](MediumParts& m) { m.with_env = false; }, 1,
     {FINDING_ERROR, "", 0, "UPDATE.ENV is found nowhere"}},
};

// Gathers the report of the last check_medium call into one string. The captureless lambda becomes
// the sink's function pointer, and &text travels as its context.
std::string report_text(void) {
  std::string text;
  write_medium_report([](void* out, const char* piece) { *static_cast<std::string*>(out) += piece; }, &text);
  return text;
}

// The fixture for each table row. The scratch setup runs first, then the display double is reset
// so no case sees what an earlier one left there.
class MediumCheck : public ScratchTest, public ::testing::WithParamInterface<MediumCase> {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    display_double_reset();
  }
};

// The order is needed: the medium must be on disk before check_medium runs, and the report is read
// afterwards so it describes this check.
TEST_P(MediumCheck, FindsTheMistake) {
  const MediumCase& c = GetParam();
  MediumParts parts = sound_medium();
  c.change(parts);
  write_medium(parts);
  int code = check_medium();
  std::string report = report_text();
  EXPECT_EQ(c.exit_code, code) << report;
  // The checker runs without a person at the screen, so any message box counts as a failure
  // whatever the findings are.
  EXPECT_EQ(0, frame_double()->box_count) << "the checker never asks or tells through boxes";
  if (!c.finding.text) {
    // finding_count covers every finding, so a row without a finding proves the changed medium is
    // wholly sound.
    EXPECT_EQ(0, finding_count()) << report;
    return;
  }
  bool found = false;
  // Stops at the first kept finding that matches. Findings other than the expected one do not fail
  // the case.
  for (int i = 0; i < kept_finding_count() && !found; ++i) {
    const Finding* f = finding_at(i);
    found = f->level == c.finding.level && std::string(f->file) == c.finding.file &&
            f->line == c.finding.line && std::string(f->text).find(c.finding.text) != std::string::npos;
  }
  EXPECT_TRUE(found) << "expected " << c.finding.file << ":" << c.finding.line << ": "
                     << c.finding.text << "\nreport:\n" << report;
}

// Names each instance after its row. gtest accepts only letters, digits and underscores, and each
// name must be unique, so a new row needs such a name.
INSTANTIATE_TEST_SUITE_P(Mistakes, MediumCheck, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MediumCase>& param) { return std::string(param.param.name); });

// The mistakes a preparer new to the kit made, each with its example in the table above (the
// names of letter-case examples only where the file system tells cases apart).
TEST(MediumCheckTable, HoldsEveryExampleOfTheNewcomersMistakes) {
  // Each listed mistake must keep a row in the table. Removing or renaming a row would fail here,
  // even though its own test would simply disappear.
  std::vector<std::string> examples = {
      "Utf16WithByteOrderMark", "Utf16WithoutByteOrderMark", "MacLineEnds", "Utf8Text",
      "LineBeginsWithNul", "EmptyFile", "OnlyComments", "NothingCopiedOrDeleted",
      "InifileMissing", "InisectionMissing", "ApptitleMissing", "AppnameMissing", "UnknownKey",
      "TitleWithSpaces", "TrailingCommentAfterAValue", "NumberThatIsNone", "TargetClimbsOut",
      "TargetOnADrive", "TargetOnAShare", "DeletionClimbsOut", "TargetIsAFolderForm",
      "TargetIsADevice", "UpdaterMissing", "PlainEnvBesideTheArchive", "CopySourceIsAFolder",
      "ReadMeIsAFolder", "ArchiveCut", "ArchiveMagicFlipped", "BitmapFourBitOddWidth",
      "RecipeTwoColours"};
#ifndef _WIN32
  // These rows exist only off Windows, so they are required only there, matching the #ifndef
  // around them in the table.
  for (const char* name : {"ArchiveInAnotherCase", "FolderAndMarkerInAnotherCase",
                           "TwoSpellingsOfTheArchive", "CopySourceFolderInAnotherCase"})
    examples.push_back(name);
#endif
  for (const std::string& example : examples) {
    bool found = false;
    // A linear search over the table for each example. found stays true once a row's name matches.
    for (const MediumCase& c : kCases) found = found || example == c.name;
    EXPECT_TRUE(found) << example;
  }
}

using MediumReport = ScratchTest;

// The sound medium must give exit code 0 and no findings, and the report must show each setting
// with where its value came from: its line, or "(default)" and "(absent: ...)" for keys left out.
TEST_F(MediumReport, SoundMediumHasNoFindingsAndShowsTheSettings) {
  write_medium(sound_medium());
  EXPECT_EQ(0, check_medium());
  std::string report = report_text();
  EXPECT_EQ(0, finding_count()) << report;
  // The entry count and the line count are those of the medium sound_medium builds. The 8 lines
  // are the same count env_with's line numbers rest on.
  EXPECT_NE(std::string::npos, report.find("Update source: UPDATE.PAK, ADPACK32 directory, 5 entries\n")) << report;
  EXPECT_NE(std::string::npos, report.find("UPDATE.ENV: UPDATE.PAK[UPDATE.ENV], 8 lines read")) << report;
  EXPECT_NE(std::string::npos, report.find("  APPTITLE      Sample Update  (line 2)\n")) << report;
  EXPECT_NE(std::string::npos, report.find("  SAVEISSAFE    0  (default)\n")) << report;
  EXPECT_NE(std::string::npos, report.find("  CONFIGNAME    -  (absent: configuration file not deleted)\n")) << report;
  EXPECT_NE(std::string::npos, report.find("  COPY1_T       NEW.DAT  (line 8)\n")) << report;
  EXPECT_NE(std::string::npos, report.find("0 errors, 0 warnings\n")) << report;
}

// A number is shown as the updater reads it, with the written value beside it. "1|2" is shown as
// "1 2" and read as 1, and "yes" is read as 0. The lines are 9 and 11 because env_with appends
// after 8 lines.
TEST_F(MediumReport, IntegerSettingsShowTheNumberTheUpdaterGets) {
  MediumParts parts = sound_medium();
  parts.env = env_with("DELSAVE 1|2\nSAVENAME SAVE\nSAVEISSAFE yes\n");
  write_medium(parts);
  check_medium();
  std::string report = report_text();
  EXPECT_NE(std::string::npos, report.find("  DELSAVE       1 (from \"1 2\")  (line 9)\n")) << report;
  EXPECT_NE(std::string::npos, report.find("  SAVEISSAFE    0 (from \"yes\")  (line 11)\n")) << report;
}

// A 4-bit picture of odd width is one finding, not a size finding beside an odd-width one.
TEST_F(MediumReport, AFourBitOddWidthPictureIsOneFinding) {
  MediumParts parts = sound_medium();
  BmpShape shape;
  shape.bits = 4;
  shape.entries = 16;
  shape.width = 481;
  parts.bmp = bmp_picture(shape);
  write_medium(parts);
  EXPECT_EQ(2, check_medium());
  ASSERT_EQ(1, finding_count()) << report_text();
  EXPECT_STREQ("bitmap-odd-width", finding_at(0)->code);
}

// Builds a medium by hand without the archive. The folder UPDATE holds the PK.BAT marker, so it
// becomes the update source. The UPDATE.ENV has no README key and no copy pair, so the default
// read-me is used and no sum list is needed.
TEST_F(MediumReport, FolderSourceAndDefaults) {
  // The folder must exist before files are put into it. Names use "\" as the folder separator, as
  // in the builder.
  make_dir("UPDATE");
  put_file("UPDATE\\PK.BAT", "");
  put_file("UPDATE\\UPDATE.ENV",
           "APPTITLE Sample\nAPPNAME Sample\nINIFILE S.INI\nINISECTION S_SEC\nDELETE_1 OLD.DAT\n");
  // Only the updater's presence is checked here, so two bytes are enough.
  put_file("updater.exe", "MZ");
  put_file("UPDATE\\update.bmp", bmp_picture(BmpShape()));
  put_file("UPDATE\\update.itw", itw_file());
  // The default read-me name must exist on the medium. Without it the check would report it
  // missing, as the ReadMeMissing row shows.
  put_file("ReadMe.txt", "x");
  EXPECT_EQ(0, check_medium());
  std::string report = report_text();
  EXPECT_NE(std::string::npos, report.find("Update source: the folder UPDATE (it holds PK.BAT)\n")) << report;
  EXPECT_NE(std::string::npos, report.find("UPDATE.ENV: UPDATE\\UPDATE.ENV, 5 lines read")) << report;
  EXPECT_NE(std::string::npos, report.find("  README        ReadMe.txt  (default)\n")) << report;
  EXPECT_NE(std::string::npos, report.find("  COPYPAK_F     -  (absent: pair skipped)\n")) << report;
}

}  // namespace
