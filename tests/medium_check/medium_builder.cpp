// Builders of the test media.
#include "medium_builder.h"
#include "sum_list.h"

const char kNewData[] = "new data";

const char kSoundEnv[] =
    "/ a sound update\n"
    "APPTITLE Sample|Update\n"
    "APPNAME Sample\n"
    "README ReadMe.txt\n"
    "INIFILE SAMPLE.INI\n"
    "INISECTION SAMPLE_SEC\n"
    "COPY1_F NEW.DAT\n"
    "COPY1_T NEW.DAT\n";

// Lays out a BMP as a 54-byte header (14-byte file header plus 40-byte info header), then the
// palette at 4 bytes an entry, then a gap of zeros, then the pixel rows, each padded to a multiple
// of 4 bytes.
std::string bmp_picture(const BmpShape& s) {
  int rows = s.height < 0 ? -s.height : s.height;
  // Below 8 bits a row's bits are rounded up to whole bytes: width 10 at 4 bits gives (40 + 7) / 8
  // = 5 bytes, and the next line pads that to a stride of 8.
  size_t row_bytes = s.bits >= 8 ? size_t(s.width) * (s.bits / 8) : (size_t(s.width) * s.bits + 7) / 8;
  size_t stride = (row_bytes + 3) & ~size_t(3);
  std::string header(54, 0);
  header[0] = 'B';
  header[1] = 'M';
  size_t pixels_at = 54 + size_t(s.entries) * 4 + size_t(s.gap);
  size_t total = pixels_at + stride * size_t(rows);
  put_u32(header, 2, uint32_t(total));
  // The pixel-offset field may be moved by offset_shift, while the total size field stays computed
  // from the real layout.
  put_u32(header, 10, uint32_t(long(pixels_at) + s.offset_shift));
  put_u32(header, 14, 40);
  put_u32(header, 18, uint32_t(s.width));
  put_u32(header, 22, uint32_t(s.height));
  put_u16(header, 26, 1);
  put_u16(header, 28, uint16_t(s.bits));
  put_u32(header, 30, s.compression);
  put_u32(header, 46, uint32_t(s.entries));
  std::string file = header;
  for (int i = 0; i < s.entries; ++i) file += std::string{char(i), char(255 - i), char(i * 7), 0};
  file += std::string(size_t(s.gap), 0);
  for (int stored = 0; stored < rows; ++stored) {
    // A positive height stores rows bottom-up, so the first stored row is r = rows - 1; a negative
    // height stores them top-down.
    int r = s.height < 0 ? stored : rows - 1 - stored;
    std::string row(stride, 0);
    for (int c = 0; c < s.width; ++c) {
      // Without a pixel function the value is (c + r) mod 16 at 4 bits, else mod 200.
      int v = s.pixel ? s.pixel(c, r) : (c + r) % (s.bits == 4 ? 16 : 200);
      // At 4 bits an even column fills the high nibble; at 24 bits only the first byte of each
      // triple is set.
      if (s.bits == 8) row[size_t(c)] = char(v);
      else if (s.bits == 4) row[size_t(c) / 2] |= char(c & 1 ? v & 15 : (v & 15) << 4);
      else if (s.bits == 1 && (v & 1)) row[size_t(c) / 8] |= char(0x80 >> (c % 8));
      else if (s.bits == 24) row[size_t(c) * 3] = char(v);
    }
    file += row;
  }
  return file;
}

// A 134-byte zero record whose byte 4 gives the payload size 4, followed by that 4-byte payload.
std::string itw_file(void) {
  std::string record(134, 0);
  record[4] = 4;  // payload size
  return record + "ITW!";
}

std::string sum_line(const std::string& name, const std::string& data) {
  unsigned char digest[SHA256_BYTES];
  EXPECT_EQ(0, sha256_begin());
  EXPECT_EQ(0, sha256_add(data.data(), data.size()));
  EXPECT_EQ(0, sha256_end(digest));
  char line[SUM_LINE_SIZE];
  // A failed hash or format step is reported by gtest, but the line is still returned.
  EXPECT_GT(sum_list_line(digest, data.size(), name.c_str(), line), 0) << name;
  return line;
}

MediumParts sound_medium(void) {
  MediumParts parts;
  parts.env = kSoundEnv;
  parts.bmp = bmp_picture(BmpShape());
  parts.sums = "/ the sources\r\n" + sum_line("NEW.DAT", kNewData);
  return parts;
}

void write_medium(const MediumParts& parts) {
  std::vector<Member> members = parts.members;
  // With env_plain the description is a loose file instead of an archive member; the caller's
  // members always come first.
  if (parts.with_env && parts.env_plain) put_file("UPDATE.ENV", parts.env);
  else if (parts.with_env) members.push_back({"UPDATE.ENV", parts.env});
  if (parts.with_bmp) members.push_back({"update.bmp", parts.bmp});
  if (parts.with_itw) members.push_back({"update.itw", itw_file()});
  if (parts.with_sums) members.push_back({"UPDATE.SUM", parts.sums});
  std::string image = pak_archive(members);
  // The damage hook edits the packed bytes, so it acts on the archive image, not on the members.
  if (parts.damage_archive) parts.damage_archive(image);
  put_file(parts.archive_name, image);
  if (parts.with_readme) put_file("ReadMe.txt", "read me\r\n");
  if (parts.with_source) put_file("NEW.DAT", kNewData);
  if (parts.with_updater) put_file("updater.exe", "MZ");
  for (const Member& m : parts.plain_files) {
    size_t slash = m.name.rfind('\\');
    // Only the parent before the last backslash is made.
    if (slash != std::string::npos) make_dir(m.name.substr(0, slash));
    put_file(m.name, m.data);
  }
}
