// The sum list written for a medium made by hand (medium-check --write-sums): a list the check
// then finds sound, taken before an older one inside UPDATE.PAK; nothing written, and an old
// list kept, when a source cannot be read or the list cannot be put in place.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "display_double.h"
#include "findings.h"
#include "medium_builder.h"
#include "medium_check.h"
#include "named_file.h"
#include "resfs_files.h"
#include "sum_writer.h"

namespace {

// The file's bytes, or "(none)" when it is not there.
std::string file_bytes(const char* name) {
  FILE* file = open_named_file(name, "rb");
  if (!file) return "(none)";
  std::string bytes = read_rest(file);
  fclose(file);
  return bytes;
}

class SumWriter : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    display_double_reset();
  }
  // Writes the medium and the list: the writer's result.
  SumWriteResult write_sums(const MediumParts& parts) {
    write_medium(parts);
    EXPECT_TRUE(load_medium_env());
    return write_medium_sums();
  }
};

// Two pairs copy one source, a third one from a folder with a Japanese name (星.DAT in cp932):
// each listed once, as its pair writes it; the check then finds the medium sound.
TEST_F(SumWriter, ListsEverySourceOnceAndTheMediumChecksSound) {
  MediumParts parts = sound_medium();
  parts.with_sums = false;
  parts.env += "COPY2_F NEW.DAT\nCOPY2_T OTHER.DAT\nCOPY3_F EXTRA\\\x90\xaf.DAT\nCOPY3_T STAR.DAT\n";
  parts.plain_files.push_back({"EXTRA\\\x90\xaf.DAT", "star"});
  ASSERT_EQ(SUMS_WRITTEN, write_sums(parts));
  EXPECT_STREQ("UPDATE.SUM", sum_file_name());
  ASSERT_EQ(2, sum_source_count());
  EXPECT_STREQ("COPY3_F", sum_source(1)->key);
  std::string list = file_bytes("UPDATE.SUM");
  EXPECT_EQ(list.substr(list.find("\r\n") + 2),
            sum_line("NEW.DAT", kNewData) + sum_line("EXTRA\\\x90\xaf.DAT", "star"));
  EXPECT_EQ('/', list[0]);
  EXPECT_EQ(0, check_medium()) << (finding_count() ? finding_at(0)->text : "");
}

// The plain list beside the updater comes before the archive's own, which lists an older file.
TEST_F(SumWriter, PlainListOverridesTheOneInTheArchive) {
  MediumParts parts = sound_medium();
  parts.sums = sum_line("NEW.DAT", "old data");
  write_medium(parts);
  EXPECT_EQ(1, check_medium());
  EXPECT_STREQ("sum-mismatch", finding_at(0)->code);
  ASSERT_TRUE(load_medium_env());
  ASSERT_EQ(SUMS_WRITTEN, write_medium_sums());
  EXPECT_EQ(0, check_medium()) << (finding_count() ? finding_at(0)->text : "");
}

// Nothing is written, and an old list stays, when a source is missing or the list cannot take
// its name; no temporary file is left. An update that copies nothing gets no list.
TEST_F(SumWriter, WritesNothingWhenItCannot) {
  const struct {
    const char* name;
    void (*change)(MediumParts& parts);
    SumWriteResult result;
  } cases[] = {
      {"source missing", [](MediumParts& m) { m.with_source = false; }, SUMS_UNREADABLE},
      {"list is a folder", [](MediumParts& m) { m.plain_files.push_back({"UPDATE.SUM\\x", ""}); },
       SUMS_WRITE_FAILED},
      {"nothing copied", [](MediumParts& m) { m.env.replace(m.env.find("COPY1_F NEW.DAT"), 15, "COPY1_F NULL"); },
       SUMS_NO_COPY},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(native_path("UPDATE.SUM"));
    MediumParts parts = sound_medium();
    parts.with_sums = false;
    c.change(parts);
    write_medium(parts);
    bool folder = std::filesystem::is_directory(native_path("UPDATE.SUM"));
    if (!folder) put_file("UPDATE.SUM", "old list\r\n");
    ASSERT_TRUE(load_medium_env()) << c.name;
    EXPECT_EQ(c.result, write_medium_sums()) << c.name;
    EXPECT_EQ(folder ? "(none)" : "old list\r\n", file_bytes("UPDATE.SUM")) << c.name;
    EXPECT_FALSE(std::filesystem::exists(native_path("UPDATE.SUM.tmp"))) << c.name;
    if (c.result == SUMS_UNREADABLE) {
      EXPECT_FALSE(sum_source(0)->opened || sum_source(0)->read);
    }
  }
}

}  // namespace
