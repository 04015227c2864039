// orbela-asset-gen --root DIR --symbol NAME --out FILE.cpp --hashes FILE.txt
// Compresses every file of a web build into an asset table source and writes its script hash list.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/asset_pack.hpp"

namespace {

// Any older file is replaced. The flush comes before the state is read, so a failed open and a
// failed write both come back as false.
bool write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, symbol, out, hashes;
  // Flags and values are read in pairs: for "--root web --symbol ui", i is 1 and then 3. A
  // repeated flag keeps its last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--root") root = argv[i + 1];
    else if (flag == "--symbol") symbol = argv[i + 1];
    else if (flag == "--out") out = argv[i + 1];
    else if (flag == "--hashes") hashes = argv[i + 1];
    else {
      std::cerr << "orbela-asset-gen: unknown flag " << flag << "\n";
      return 2;
    }
  }
  // An empty value counts as a missing flag. Exit code 2 means wrong usage, 1 means that the work
  // itself failed.
  if (root.empty() || symbol.empty() || out.empty() || hashes.empty()) {
    std::cerr << "usage: orbela-asset-gen --root DIR --symbol NAME --out FILE.cpp --hashes FILE.txt\n";
    return 2;
  }
  try {
    auto files = orbela::tools::pack_directory(root);
    if (!files) {
      std::cerr << "orbela-asset-gen: " << files.error() << "\n";
      return 1;
    }
    // The table source goes first; when it cannot be written, the hash list is not attempted.
    if (!write_file(out, orbela::tools::render_table_source(symbol, *files)) ||
        !write_file(hashes, orbela::tools::render_script_hashes(*files))) {
      std::cerr << "orbela-asset-gen: cannot write the output files\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "orbela-asset-gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
