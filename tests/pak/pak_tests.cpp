// `pak` as the preparer runs it: list, find, extract and test on archives of all four
// directory formats, a table of damaged archives each named by its fault, the extraction's
// refusal to leave its folder, Japanese names and the exit codes.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif
#include "pak_runner.h"
#include "resfs_files.h"
#include "resource_lookup.h"

namespace {

// Gives the label that `pak list` prints after the archive's name and that `--json` reports as
// "format"; the tests compare both outputs against it, and the suite names its parameterised cases
// after it.
const char* format_label(ArchiveFormat format) {
  switch (format) {
    case FORMAT_PAK: return "ADPACK32";
    case FORMAT_AC: return "AC";
    case FORMAT_KEYED: return "keyed";
    case FORMAT_SHORT_NAME: return "short-name";
  }
  // Reached only for a value outside the four enumerators. The switch has no default, so a
  // compiler that checks enum switches can flag a format added without a label.
  return "?";
}

// Each member backs one check. README.TXT is 9 bytes ("read me" plus CR LF), which is the size the
// find test expects. UPDATE.ENV is the member extracted by name. EMPTY.DAT must be found with 0
// bytes, not reported missing. MAP01.DAT is the 300-byte member, last in the list, whose size ends
// its JSON object.
const std::vector<Member> SAMPLE = {
    {"README.TXT", "read me\r\n"},
    {"UPDATE.ENV", "COPY1_F\r\nDATA\\MAP01.DAT\r\n"},
    {"EMPTY.DAT", ""},
    {"MAP01.DAT", std::string(300, 'm')}};

// Builds the name a keyed member takes when listed or extracted: "KEY-" and the key as eight
// upper-case hex digits, so a key of 0x1A2B3C4D gives "KEY-1A2B3C4D". The 16-byte buffer holds
// those 12 characters and the terminator.
std::string key_name(const std::string& name) {
  char text[16];
  snprintf(text, sizeof text, "KEY-%08X", short_name_key(short_key_text(name).c_str()));
  return text;
}

// Each TEST_P below runs once for every format given to INSTANTIATE_TEST_SUITE_P further down,
// with GetParam() returning that format.
class PakFormats : public ScratchTest, public ::testing::WithParamInterface<ArchiveFormat> {};

TEST_P(PakFormats, ListNamesTheFormatAndEveryMember) {
  put_file("A.PAK", write_archive(GetParam(), SAMPLE));
  PakRun run = run_pak({"list", "A.PAK"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The header line must carry the format label and the member count, so four members give ":
  // ADPACK32, 4 members".
  EXPECT_NE(run.out.find(std::string(": ") + format_label(GetParam()) + ", 4 members"), std::string::npos)
      << run.out;
  for (const Member& m : SAMPLE) {
    // A keyed archive stores no names, so its rows show the key's hex digits without the "KEY-"
    // prefix.
    std::string shown = GetParam() == FORMAT_KEYED ? key_name(m.name).substr(4) : m.name;
    std::string size = std::to_string(m.data.size());
    bool row = false;  // the member's row shows its size
    // Walks every occurrence of the shown name and looks for the size, with a space on each side,
    // between the start of that line and the name. A match elsewhere therefore cannot pass. When
    // no newline precedes the name, rfind gives npos and start wraps to 0, the top of the output.
    for (size_t at = run.out.find(shown); at != std::string::npos; at = run.out.find(shown, at + 1)) {
      size_t start = run.out.rfind('\n', at) + 1;
      row = row || run.out.substr(start, at - start).find(" " + size + " ") != std::string::npos;
    }
    EXPECT_TRUE(row) << shown << " with " << size << " bytes in\n" << run.out;
  }
  PakRun json = run_pak({"list", "A.PAK", "--json"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(json.out.find(std::string("\"format\": \"") + format_label(GetParam()) + "\""), std::string::npos)
      << json.out;
  // The closing brace directly after the size shows that size is the last field of a member's JSON
  // object.
  EXPECT_NE(json.out.find("\"size\": 300}"), std::string::npos) << json.out;
  // There is no name to look for in a keyed archive.
  if (GetParam() != FORMAT_KEYED) {
    EXPECT_NE(json.out.find("\"name\": \"MAP01.DAT\""), std::string::npos);
  }
}

TEST_P(PakFormats, FindFollowsTheUpdatersRules) {
  put_file("A.PAK", write_archive(GetParam(), SAMPLE));
  // Case folding, the "@" prefix and a folder part that archives ignore.
  for (const char* request : {"readme.txt", "@UPDATE.PAK:README.TXT", "docs\\ReadMe.Txt"}) {
    PakRun run = run_pak({"find", "A.PAK", request});
    EXPECT_EQ(run.exit_code, 0) << request << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find(", 9 bytes"), std::string::npos) << run.out;
  }
  // An empty member is still a hit, with exit 0 and 0 bytes. Only a name that is absent gives exit
  // 1 and "not found".
  PakRun empty = run_pak({"find", "A.PAK", "EMPTY.DAT"});
  EXPECT_EQ(empty.exit_code, 0);
  EXPECT_NE(empty.out.find(", 0 bytes"), std::string::npos) << empty.out;
  PakRun missing = run_pak({"find", "A.PAK", "MISSING.TXT"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.out.find("not found"), std::string::npos) << missing.out;
}

TEST_P(PakFormats, ExtractWritesEveryMemberAndTestFindsItSound) {
  put_file("A.PAK", write_archive(GetParam(), SAMPLE));
  PakRun run = run_pak({"extract", "A.PAK", "out"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  for (const Member& m : SAMPLE) {
    std::string data;
    // Keyed members are written under their key name, since there is no stored name to use.
    std::string name = GetParam() == FORMAT_KEYED ? key_name(m.name) : m.name;
    ASSERT_TRUE(read_native_file("out/" + name, &data)) << name << "\n" << run.out;
    EXPECT_EQ(data, m.data) << name;
  }
  // After a full extract, `pak test` on the same archive must report it sound.
  PakRun test = run_pak({"test", "A.PAK"});
  EXPECT_EQ(test.exit_code, 0) << test.out;
  EXPECT_NE(test.out.find("sound"), std::string::npos) << test.out;
}

TEST_P(PakFormats, ExtractByNameWritesWhatTheUpdaterOpens) {
  put_file("A.PAK", write_archive(GetParam(), SAMPLE));
  PakRun run = run_pak({"extract", "A.PAK", "out", "update.env", "NONE.TXT"});
  // Exit 1 because NONE.TXT is missing. The member that was found is still written.
  EXPECT_EQ(run.exit_code, 1) << "one name is not there\n" << run.out;
  std::string data;
  // A keyed archive stores no names: the member goes under the name it was asked for.
  std::string name = GetParam() == FORMAT_KEYED ? "update.env" : "UPDATE.ENV";
  ASSERT_TRUE(read_native_file("out/" + name, &data)) << run.out;
  EXPECT_EQ(data, SAMPLE[1].data);
  // Only the requested names are extracted; README.TXT is not written.
  EXPECT_FALSE(read_native_file("out/README.TXT"));
  EXPECT_NE(run.out.find("not found  NONE.TXT"), std::string::npos) << run.out;
}

// The name generator turns "short-name" into "ShortName" because googletest accepts only letters,
// digits and underscores in parameter names. The other labels are used as they are.
INSTANTIATE_TEST_SUITE_P(AllFormats, PakFormats,
                         ::testing::Values(FORMAT_PAK, FORMAT_AC, FORMAT_KEYED, FORMAT_SHORT_NAME),
                         [](const ::testing::TestParamInfo<ArchiveFormat>& param) {
                           std::string label = format_label(param.param);
                           return label == "short-name" ? std::string("ShortName") : label;
                         });

// --- pak test on damaged archives ---------------------------------------------------------

const std::vector<Member> ABC = {{"A.TXT", "aaa"}, {"B.TXT", "bbbb"}, {"C.TXT", "cc"}};

// Entry positions in the images the fixtures write.
size_t pak_entry(size_t i) { return 16 + 32 * i; }
// Keyed entries are 8 bytes from offset 4: a 4-byte key, then a 4-byte offset. The entry count is
// a 16-bit value at offset 2, as the damage cases patch them.
size_t keyed_entry(size_t i) { return 4 + 8 * i; }
// Short-name entries are 16 bytes from offset 2. Byte 11 is a fixed byte and the offset sits at
// +12, as the damage cases patch them.
size_t short_entry(size_t i) { return 2 + 16 * i; }

// Each case writes its members in its format, applies the damage, and expects `pak test` to report
// the named fault.
struct Damage {
  const char* label;
  ArchiveFormat format;
  std::vector<Member> members;
  std::function<void(std::string&)> damage;  // null: the archive as written
  const char* fault;                          // null: sound
};

// Used by cases whose fault comes from the members themselves (duplicate, folder or empty names)
// and by the sound case, where the writer's image is tested unchanged.
void nothing(std::string&) {}

const Damage DAMAGES[] = {
    {"sound ADPACK32 with two long names told apart by their CRCs", FORMAT_PAK,
     {{std::string(25, 'L') + "ONE.TXT", "1"}, {std::string(25, 'L') + "TWO.TXT", "2"}}, nothing, nullptr},
    {"magic", FORMAT_PAK, ABC, [](std::string& a) { a[7] = '1'; }, "magic"},
    {"version bytes", FORMAT_PAK, ABC, [](std::string& a) { a[10] = 2; }, "fixed-bytes"},
    {"name field padding", FORMAT_PAK, ABC, [](std::string& a) { a[pak_entry(0) + 20] = 'X'; }, "fixed-bytes"},
    {"no entries", FORMAT_PAK, ABC, [](std::string& a) { put_u32(a, 12, 0); }, "count"},
    {"count past the file", FORMAT_PAK, ABC, [](std::string& a) { put_u32(a, 12, 900); }, "cut"},
    {"count over 16 bits", FORMAT_PAK, ABC, [](std::string& a) { put_u32(a, 12, 0x10004); }, "count"},
    {"file ends in the header", FORMAT_PAK, ABC, [](std::string& a) { a.resize(10); }, "cut"},
    {"cut inside the data", FORMAT_PAK, ABC, [](std::string& a) { a.resize(a.size() - 2); }, "cut"},
    {"first magic byte flipped", FORMAT_PAK, ABC, [](std::string& a) { a[0] ^= 1; }, "format"},
    {"second magic byte flipped", FORMAT_PAK, ABC, [](std::string& a) { a[1] ^= 0x40; }, "format"},
    {"names out of order", FORMAT_PAK, ABC,
     [](std::string& a) {
       // Swaps the first 28 bytes of entries 0 and 1 but leaves their offsets at +28 in place.
       // Offsets stay ascending, so the only rule broken is name order.
       std::string first = a.substr(pak_entry(0), 28);
       a.replace(pak_entry(0), 28, a.substr(pak_entry(1), 28));
       a.replace(pak_entry(1), 28, first);
     }, "order"},
    {"wrong CRC", FORMAT_PAK, ABC, [](std::string& a) { a[pak_entry(1) + 26] ^= 1; }, "crc"},
    {"offset lower than the one before", FORMAT_PAK, ABC,
     [](std::string& a) { put_u32(a, pak_entry(2) + 28, get_u32(a, pak_entry(1) + 28) - 1); }, "offset-order"},
    {"offset past the end", FORMAT_PAK, ABC,
     [](std::string& a) { put_u32(a, pak_entry(2) + 28, uint32_t(a.size() + 10)); }, "cut"},
    {"gap after the directory", FORMAT_PAK, ABC,
     [](std::string& a) {
       // pak_entry(4) is 144, where the data begins after the 16-byte header and four 32-byte
       // entries (three members and the end entry). One byte is inserted there and all four
       // offsets, the end entry's included, move up by one. Sizes and the file's end still match,
       // so only the first offset, which no longer equals the directory's end, is wrong.
       a.insert(pak_entry(4), 1, 'x');
       for (size_t i = 0; i < 4; ++i) put_u32(a, pak_entry(i) + 28, get_u32(a, pak_entry(i) + 28) + 1);
     }, "first-offset"},
    {"end entry short of the file", FORMAT_PAK, ABC, [](std::string& a) { a += "x"; }, "end-entry"},
    {"end entry with a name", FORMAT_PAK, ABC, [](std::string& a) { a[pak_entry(3)] = 'Z'; }, "end-entry"},
    {"two names the updater cannot tell apart", FORMAT_PAK, {{"readme.txt", "1"}, {"README.TXT", "2"}},
     nothing, "same-name"},
    {"member under a folder name", FORMAT_PAK, {{"files\\UPDATE.ENV", "x"}}, nothing, "folder-name"},
    {"member without a name", FORMAT_PAK, {{"", "x"}, {"A.TXT", "a"}}, nothing, "empty-name"},
    {"AC names out of order", FORMAT_AC, ABC,
     [](std::string& a) { a[pak_entry(0)] = 'B'; a[pak_entry(1)] = 'A'; }, "order"},
    {"AC end entry short of the file", FORMAT_AC, ABC, [](std::string& a) { a += "x"; }, "end-entry"},
    {"AC name field not terminated", FORMAT_AC, ABC, [](std::string& a) { a[pak_entry(0) + 27] = 'X'; }, "fixed-bytes"},
    {"AC folder name", FORMAT_AC, {{"DATA\\A.TXT", "a"}}, nothing, "folder-name"},
    {"keyed keys out of order", FORMAT_KEYED, ABC,
     [](std::string& a) {
       // Swaps only the 4-byte keys of entries 0 and 1. Their offsets stay ascending, so the
       // "order" fault comes from the keys alone.
       std::string first = a.substr(keyed_entry(0), 4);
       a.replace(keyed_entry(0), 4, a.substr(keyed_entry(1), 4));
       a.replace(keyed_entry(1), 4, first);
     }, "order"},
    {"keyed key twice", FORMAT_KEYED, ABC,
     [](std::string& a) { put_u32(a, keyed_entry(1), get_u32(a, keyed_entry(0))); }, "same-name"},
    {"keyed offset past the end", FORMAT_KEYED, ABC,
     [](std::string& a) { put_u32(a, keyed_entry(0) + 4, uint32_t(a.size() + 1)); }, "cut"},
    {"keyed count past the file", FORMAT_KEYED, ABC, [](std::string& a) { put_u16(a, 2, 40); }, "cut"},
    {"short-name twice", FORMAT_SHORT_NAME, {{"A.TXT", "1"}, {"A.TXT", "2"}}, nothing, "same-name"},
    {"short-name in lower case", FORMAT_SHORT_NAME, ABC, [](std::string& a) { a[short_entry(0)] = 'a'; },
     "unreachable"},
    {"short-name byte 11", FORMAT_SHORT_NAME, ABC, [](std::string& a) { a[short_entry(0) + 11] = 'X'; },
     "fixed-bytes"},
    {"short-name offset in the directory", FORMAT_SHORT_NAME, ABC,
     [](std::string& a) { put_u32(a, short_entry(1) + 12, 1); }, "offset-range"},
};

class PakTest : public ScratchTest {};

TEST_F(PakTest, EachDamageIsNamed) {
  for (const Damage& d : DAMAGES) {
    // Every expectation below is labelled with the case's description, so a failure names the
    // damage that caused it.
    SCOPED_TRACE(d.label);
    std::string image = write_archive(d.format, d.members);
    d.damage(image);
    put_file("D.PAK", image);
    PakRun run = run_pak({"test", "D.PAK"});
    if (!d.fault) {
      EXPECT_EQ(run.exit_code, 0) << run.out;
      EXPECT_NE(run.out.find(": sound"), std::string::npos) << run.out;
      continue;
    }
    EXPECT_EQ(run.exit_code, 1) << run.out;
    // Each finding is a line that begins with its fault name.
    std::string line_start = std::string(d.fault) + " ";
    // A fault name counts only at the very start of the output or right after a newline, followed
    // by a space. For "crc", that means a line beginning "crc ", not the word inside other text.
    bool named = run.out.compare(0, line_start.size(), line_start) == 0 ||
                 run.out.find("\n" + line_start) != std::string::npos;
    EXPECT_TRUE(named) << "expected " << d.fault << " in\n" << run.out;
    // Besides the finding itself, the output must carry a summary containing " fault".
    EXPECT_NE(run.out.find(" fault"), std::string::npos) << run.out;
    // A damaged file is said to be one, once, and not taken apart entry by entry.
    bool damaged = strcmp(d.fault, "cut") == 0 || strcmp(d.fault, "format") == 0;
    EXPECT_EQ(run.out.find("damaged") != std::string::npos, damaged) << run.out;
    if (damaged) {
      EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
    }
  }
}

// pak list on damaged files: a file of no known format is not listed; a cut archive is
// listed with the members that pass its end marked and a note pointing to pak test; a size
// is never negative.
TEST_F(PakTest, ListSaysWhatIsDamaged) {
  struct Case {
    const char* label;
    std::function<void(std::string&)> damage;
    int exit_code;
    std::vector<std::string> said;
    std::vector<std::string> unsaid;
  } cases[] = {
      {"a flipped magic byte", [](std::string& a) { a[0] ^= 1; }, 1,
       {"is damaged: not an archive of a known format"}, {"A.TXT"}},
      {"cut inside the data", [](std::string& a) { a.resize(a.size() - 2); }, 0,
       {"C.TXT  (runs past the end)", "(the archive is damaged: cut at byte 151", "see pak test"}, {"B.TXT  (runs"}},
      {"an offset lower than the one before", [](std::string& a) {
         put_u32(a, pak_entry(2) + 28, get_u32(a, pak_entry(1) + 28) - 1); }, 0,
       {"         ?  "}, {" -"}},
  };
  // With ABC the image is 144 bytes of header and directory plus 9 of data, 153 in all. Cutting 2
  // bytes gives 151, the byte named in the note. C.TXT starts at 151 and runs past the end, while
  // B.TXT still ends inside the file. For the lowered offset, B.TXT's size would come out
  // negative, so it must be shown as "?" and never with a minus sign.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string image = write_archive(FORMAT_PAK, ABC);
    c.damage(image);
    put_file("D.PAK", image);
    PakRun run = run_pak({"list", "D.PAK"});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.out << run.err;
    for (const std::string& text : c.said)
      EXPECT_NE((run.out + run.err).find(text), std::string::npos) << text << "\n" << run.out << run.err;
    for (const std::string& text : c.unsaid)
      EXPECT_EQ(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }
}

TEST_F(PakTest, AnArchiveThatCannotBeReadIsAUsageError) {
  // A one-byte file is too short to be read as an archive. Like a file that does not exist, it
  // must give exit 2 with the archive named on standard error, for both test and list.
  put_file("ONE.PAK", "A");
  for (const char* archive : {"ONE.PAK", "NONE.PAK"}) {
    for (const char* command : {"test", "list"}) {
      PakRun run = run_pak({command, archive});
      EXPECT_EQ(run.exit_code, 2) << command << " " << archive;
      EXPECT_NE(run.err.find(archive), std::string::npos) << run.err;
    }
  }
}

TEST_F(PakTest, UsageAndHelp) {
  // Exit 2 covers each usage error below: no arguments, a missing archive, an unknown command,
  // find with no name, an unknown option, and --json on find.
  PakRun help = run_pak({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Exit codes: 0"), std::string::npos) << help.out;
  EXPECT_EQ(run_pak({}).exit_code, 2);
  EXPECT_EQ(run_pak({"list"}).exit_code, 2);
  EXPECT_EQ(run_pak({"pack", "A.PAK"}).exit_code, 2);
  EXPECT_EQ(run_pak({"find", "A.PAK"}).exit_code, 2);
  EXPECT_EQ(run_pak({"list", "A.PAK", "--xml"}).exit_code, 2);
  EXPECT_EQ(run_pak({"find", "A.PAK", "X", "--json"}).exit_code, 2);
}

// Options anywhere after the command; test --json with each finding's code; find explains a
// name that starts with "@"; extract makes its folder and those above it.
TEST_F(PakTest, OptionsJsonAndFriendlyRefusals) {
  put_file("A.PAK", write_archive(FORMAT_PAK, ABC));
  PakRun list = run_pak({"list", "--json", "A.PAK"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_NE(list.out.find("\"format\": \"ADPACK32\""), std::string::npos) << list.out;
  PakRun sound = run_pak({"test", "--json", "A.PAK"});
  EXPECT_EQ(sound.exit_code, 0) << sound.err;
  // A sound archive reports an empty findings list, no faults and a null "damaged".
  EXPECT_NE(sound.out.find("\"findings\": [], \"faults\": 0, \"damaged\": null, \"sound\": true}"),
            std::string::npos) << sound.out;
  std::string image = write_archive(FORMAT_PAK, ABC);
  image[pak_entry(1) + 26] ^= 1;  // a wrong CRC
  put_file("B.PAK", image);
  PakRun faulty = run_pak({"test", "B.PAK", "--json"});
  EXPECT_EQ(faulty.exit_code, 1);
  EXPECT_NE(faulty.out.find("{\"code\": \"crc\", \"severity\": \"error\", \"entry\": 1, \"name\": \"B.TXT\""),
            std::string::npos) << faulty.out;
  EXPECT_NE(faulty.out.find("\"faults\": 2, \"damaged\": null, \"sound\": false}"), std::string::npos)
      << faulty.out;  // and unreachable: the search trusts the CRC
  // "@A.TXT" has no colon, so it is refused with a hint to give the plain name. With any source
  // before the colon, as in "@X:A.TXT", the name is found.
  PakRun at = run_pak({"find", "A.PAK", "@A.TXT"});
  EXPECT_EQ(at.exit_code, 1);
  EXPECT_NE(at.out.find("\"@SOURCE:NAME\" form"), std::string::npos) << at.out;
  EXPECT_NE(at.out.find("give the plain name (A.TXT)"), std::string::npos) << at.out;
  EXPECT_EQ(run_pak({"find", "A.PAK", "@X:A.TXT"}).exit_code, 0);
  // The target folder and the folder above it do not exist yet and are made by extract.
  PakRun deeper = run_pak({"extract", "A.PAK", "new/deeper"});
  EXPECT_EQ(deeper.exit_code, 0) << deeper.err;
  std::string data;
  EXPECT_TRUE(read_native_file("new/deeper/B.TXT", &data));
  EXPECT_EQ(data, "bbbb");
}

// --- extraction stays in its folder --------------------------------------------------------

TEST_F(PakTest, ExtractFlattensOrRefusesNamesThatLeaveTheFolder) {
  struct Case {
    const char* member;
    const char* written;  // null: refused
  };
  // Names with folder parts or drives are cut down to their last component. "sub\\EVIL1.TXT" comes
  // after "..\\..\\EVIL1.TXT" and flattens onto the name already written, so it is refused. The
  // other refusals are names that cannot be a file. That gives 5 written and 7 refused.
  const Case cases[] = {
      {"..\\..\\EVIL1.TXT", "EVIL1.TXT"}, {"../EVIL2.TXT", "EVIL2.TXT"}, {"C:EVIL3.TXT", "EVIL3.TXT"},
      {"C:\\WINDOWS\\EVIL4.TXT", "EVIL4.TXT"}, {"/tmp/EVIL5.TXT", "EVIL5.TXT"},
      {"sub\\EVIL1.TXT", nullptr},  // flattened onto a name already written
      {"..", nullptr}, {"DIR\\..", nullptr}, {"A?B.TXT", nullptr}, {"CON.TXT", nullptr},
      {"TRAIL.", nullptr}, {"TAB\tNAME", nullptr}};
  std::vector<Member> members;
  // Each member's data begins with "data of " and its own name, so each file shows which member
  // wrote it.
  for (const Case& c : cases) members.push_back({c.member, std::string("data of ") + c.member});
  put_file("EVIL.PAK", pak_archive(members));
  // The extra "top" level lets the checks below prove that nothing climbed one folder up, and
  // nothing reached the current folder either.
  make_dir("top");
  make_dir("top\\out");
  PakRun run = run_pak({"extract", "EVIL.PAK", "top/out"});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    if (c.written) {
      std::string data;
      ASSERT_TRUE(read_native_file(std::string("top/out/") + c.written, &data)) << run.out;
      EXPECT_EQ(data.substr(0, 8), "data of ");
    }
  }
  std::string evil1;
  ASSERT_TRUE(read_native_file("top/out/EVIL1.TXT", &evil1));
  EXPECT_EQ(evil1, "data of ..\\..\\EVIL1.TXT") << "the second member must not overwrite the first";
  for (const char* outside : {"top/EVIL1.TXT", "EVIL1.TXT", "top/EVIL2.TXT", "top/out/sub/EVIL1.TXT"})
    EXPECT_FALSE(read_native_file(outside)) << outside;
  EXPECT_NE(run.out.find("flattened  ..\\..\\EVIL1.TXT -> EVIL1.TXT (folder part dropped)"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("flattened  C:EVIL3.TXT -> EVIL3.TXT (drive dropped)"), std::string::npos);
  EXPECT_NE(run.out.find("refused    CON.TXT: a device name"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("refused    sub\\EVIL1.TXT: another member"), std::string::npos) << run.out;
  // A control byte in a name is printed escaped, so TAB appears as \x09.
  EXPECT_NE(run.out.find("refused    TAB\\x09NAME: a character Windows does not allow"), std::string::npos)
      << "control bytes are shown escaped\n" << run.out;
  EXPECT_NE(run.out.find("5 written, 7 refused"), std::string::npos) << run.out;
}

TEST_F(PakTest, ExtractDoesNotFollowALinkOutOfTheFolder) {
  // The member LINK.TXT is extracted where out\LINK.TXT already exists as a link to ../TARGET.TXT.
  // Extraction must fail with exit 1 rather than write through the link, leaving TARGET.TXT as
  // "old".
  put_file("A.PAK", pak_archive({{"LINK.TXT", "new"}}));
  make_dir("out");
  put_file("TARGET.TXT", "old");
#ifdef _WIN32
  // Creating a symbolic link without the unprivileged flag needs a privilege the test may lack;
  // the case is then skipped rather than failed.
  if (!CreateSymbolicLinkW(L"out\\LINK.TXT", L"..\\TARGET.TXT", 0))
    GTEST_SKIP() << "this system makes no symbolic links here";
  // Where the created file does not carry the reparse-point attribute, the link is not seen as one
  // and the case cannot be tested.
  DWORD link = GetFileAttributesW(L"out\\LINK.TXT");
  if (link == INVALID_FILE_ATTRIBUTES || !(link & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "this system does not show the link as one (Wine)";
#else
  ASSERT_EQ(symlink("../TARGET.TXT", "out/LINK.TXT"), 0);
#endif
  PakRun run = run_pak({"extract", "A.PAK", "out"});
  EXPECT_EQ(run.exit_code, 1) << run.out;
  std::string target;
  ASSERT_TRUE(read_native_file("TARGET.TXT", &target));
  EXPECT_EQ(target, "old");
}

// --- Japanese names ------------------------------------------------------------------------

class PakJapanese : public ScratchTest, public ::testing::WithParamInterface<ArchiveFormat> {};

// 表 and ソ end in the byte 0x5C, which is a backslash when taken alone.
const char JAPANESE_SJIS[] = "表ソ十.TXT";
// The same name as JAPANESE_SJIS, in UTF-8. This is the form that pak must print and must accept
// on its command line.
const std::string JAPANESE_UTF8 = u8"表ソ十.TXT";

TEST_P(PakJapanese, ListFindAndExtractShowAndWriteTheNameInUnicode) {
  put_file("J.PAK", write_archive(GetParam(), {{JAPANESE_SJIS, "kanji"}, {"B.TXT", "b"}}));
  PakRun list = run_pak({"list", "J.PAK"});
  ASSERT_EQ(list.exit_code, 0);
  EXPECT_NE(list.out.find(JAPANESE_UTF8), std::string::npos) << list.out;
  PakRun json = run_pak({"list", "J.PAK", "--json"});
  EXPECT_NE(json.out.find("\"name\": \"" + JAPANESE_UTF8 + "\""), std::string::npos) << json.out;
  // The member is looked up by its UTF-8 name and must be the 5-byte "kanji".
  PakRun find = run_pak({"find", "J.PAK", JAPANESE_UTF8});
  EXPECT_EQ(find.exit_code, 0) << find.out << find.err;
  EXPECT_NE(find.out.find(", 5 bytes"), std::string::npos) << find.out;
  // The output folder has a Japanese name too, so extraction must create it and write the member
  // inside it.
  PakRun extract = run_pak({"extract", "J.PAK", u8"出力"});
  EXPECT_EQ(extract.exit_code, 0) << extract.out << extract.err;
  std::string data;
  ASSERT_TRUE(read_native_file(u8"出力/" + JAPANESE_UTF8, &data)) << extract.out;
  EXPECT_EQ(data, "kanji");
  EXPECT_EQ(run_pak({"test", "J.PAK"}).exit_code, 0);
}

TEST_P(PakJapanese, AnArchiveInAJapaneseFolderIsShownByItsName) {
  put_file("J.PAK", write_archive(GetParam(), {{"B.TXT", "b"}}));
  // The archive is moved into a Japanese-named folder. Output must begin with the path as given,
  // and an archive missing from that folder must give exit 2 with the path in the message.
  std::filesystem::create_directory(native_utf8(u8"日本"));
  std::filesystem::rename("J.PAK", native_utf8(u8"日本/J.PAK"));
  PakRun list = run_pak({"list", u8"日本/J.PAK"});
  EXPECT_EQ(list.exit_code, 0) << list.err;
  EXPECT_EQ(list.out.find(u8"日本/J.PAK: "), 0u) << list.out;
  PakRun missing = run_pak({"test", u8"日本/NONE.PAK"});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_NE(missing.err.find(u8"日本/NONE.PAK cannot be opened"), std::string::npos) << missing.err;
}

// Only ADPACK32 and AC are used here. Both labels are already valid test-name text, so they need
// no changes.
INSTANTIATE_TEST_SUITE_P(NamedFormats, PakJapanese, ::testing::Values(FORMAT_PAK, FORMAT_AC),
                         [](const ::testing::TestParamInfo<ArchiveFormat>& param) {
                           return std::string(format_label(param.param));
                         });

}  // namespace
