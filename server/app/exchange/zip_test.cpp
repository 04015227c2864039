/*
 * Checks the writer by parsing its output with a small reader that shares no code with it. The
 * reader starts at the end record, walks the directory and follows each offset to a local header,
 * so a wrong length or offset shows up as a failed signature, name or CRC.
 */
#include "app/exchange/zip.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace orbela::app::exchange_zip {
namespace {

// The unsigned casts keep bytes above 0x7f from spreading their sign into the high bits.
std::uint32_t u16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
std::uint32_t u32(const std::string& s, std::size_t at) { return u16(s, at) | u16(s, at + 2) << 16; }

// The files of an archive read the way an unzip tool reads them: from the end record through the central
// directory to each local header, checking each CRC on the way.
std::vector<std::pair<std::string, std::string>> read_back(const std::string& zip) {
  std::vector<std::pair<std::string, std::string>> files;
  // The end record is 22 bytes when it has no archive comment, as here.
  const std::size_t end = zip.size() - 22;
  EXPECT_EQ(u32(zip, end), 0x06054b50u);
  const auto count = u16(zip, end + 10);
  std::size_t entry = u32(zip, end + 16);
  for (std::uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(u32(zip, entry), 0x02014b50u);
    EXPECT_EQ(u16(zip, entry + 8) & 0x0800u, 0x0800u);
    const auto crc = u32(zip, entry + 16);
    const auto size = u32(zip, entry + 24);
    const auto name_length = u16(zip, entry + 28);
    const auto local = u32(zip, entry + 42);
    const std::string name = zip.substr(entry + 46, name_length);
    EXPECT_EQ(u32(zip, local), 0x04034b50u);
    EXPECT_EQ(zip.substr(local + 30, u16(zip, local + 26)), name);
    // The data follows 30 fixed bytes, the name and the extra field.
    const std::string data = zip.substr(local + 30 + u16(zip, local + 26) + u16(zip, local + 28), size);
    EXPECT_EQ(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())), crc) << name;
    files.emplace_back(name, data);
    // A directory record is 46 fixed bytes plus name, extra field and comment.
    entry += 46 + name_length + u16(zip, entry + 30) + u16(zip, entry + 32);
  }
  return files;
}

TEST(Zip, FilesComeBackByNameWithTheirBytes) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Итоги 🎉.md", "---\ntags:\n  - \"Анна\"\n---\n\n# Итоги\n"},
      {"empty.md", ""},
      {"binary.bin", std::string("\0\x01\xff\r\n", 5)},
  };
  ZipWriter zip;
  for (const auto& [name, data] : files) zip.add(name, data);
  EXPECT_EQ(read_back(zip.finish()), files);

  // With no files, only the end record remains.
  ZipWriter none;
  EXPECT_EQ(none.finish().size(), 22u);
}

}  // namespace
}  // namespace orbela::app::exchange_zip
