/*
 * Builds the archive in two strings that grow side by side: each added file puts its header, name,
 * extra field and bytes in the body, and a matching directory record in the other. Finishing joins
 * them and appends the end record. Directory records hold offsets into the body, so the body must
 * come first in the result.
 */
#include "app/exchange/zip.hpp"

#include <zlib.h>

namespace orbela::app::exchange_zip {

namespace {

// Low byte first whatever the host's byte order, as zip requires.
void le16(std::string& s, unsigned long v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void le32(std::string& s, unsigned long v) {
  le16(s, v & 0xffff);
  le16(s, (v >> 16) & 0xffff);
}

constexpr unsigned kVersion = 20;     // 2.0: stored files
constexpr unsigned kUtf8Names = 0x0800;
constexpr unsigned kDosDate = 0x21;   // 1980-01-01, the format's earliest day

// The Info-ZIP Unicode Path field: the name again, for tools that read names by the archive's code page unless
// this field says otherwise.
std::string unicode_path(const std::string& name) {
  std::string field;
  le16(field, 0x7075);
  // The 5 is one version byte plus a four-byte CRC; an 8-byte name gives 13.
  le16(field, 5 + name.size());
  field += '\x01';
  le32(field, crc32(0L, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())));
  field += name;
  return field;
}

}  // namespace

void ZipWriter::add(const std::string& name, const std::string& data) {
  const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  // Taken before the header is appended, so it points at the header's first byte.
  const auto offset = body_.size();
  const auto extra = unicode_path(name);
  le32(body_, 0x04034b50);
  le16(body_, kVersion);
  le16(body_, kUtf8Names);
  le16(body_, 0);  // stored
  le16(body_, 0);  // time
  le16(body_, kDosDate);
  le32(body_, crc);
  // Compressed and plain size are equal for stored data.
  le32(body_, data.size());
  le32(body_, data.size());
  le16(body_, name.size());
  le16(body_, extra.size());
  body_ += name;
  body_ += extra;
  body_ += data;

  le32(central_, 0x02014b50);
  le16(central_, kVersion);
  le16(central_, kVersion);
  le16(central_, kUtf8Names);
  le16(central_, 0);
  le16(central_, 0);
  le16(central_, kDosDate);
  le32(central_, crc);
  le32(central_, data.size());
  le32(central_, data.size());
  le16(central_, name.size());
  le16(central_, extra.size());
  le16(central_, 0);  // comment
  le16(central_, 0);  // disk
  le16(central_, 0);  // internal attributes
  le32(central_, 0);  // external attributes
  le32(central_, offset);
  central_ += name;
  central_ += extra;
  ++count_;
}

std::string ZipWriter::finish() {
  std::string all = std::move(body_);
  const auto directory = all.size();
  all += central_;
  le32(all, 0x06054b50);
  le16(all, 0);
  le16(all, 0);
  // Entries on this disk, then in total.
  le16(all, count_);
  le16(all, count_);
  le32(all, central_.size());
  le32(all, directory);
  le16(all, 0);
  // A moved-from string has unspecified content, so clearing is what makes the writer reusable.
  body_.clear();
  central_.clear();
  count_ = 0;
  return all;
}

}  // namespace orbela::app::exchange_zip
