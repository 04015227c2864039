// A zip archive of files stored as they are (no compression), built in memory: local headers with each file's
// CRC-32 and size, then the central directory. Names are UTF-8 (flag bit 11). For archives under 4 GiB and 65 535
// files.
#pragma once

#include <string>

namespace orbela::app::exchange_zip {

class ZipWriter {
 public:
  void add(const std::string& name, const std::string& data);
  // The archive; the writer is left empty.
  std::string finish();

 private:
  std::string body_, central_;
  unsigned count_ = 0;
};

}  // namespace orbela::app::exchange_zip
