/*
 * Checks decompression on its own and then through an asset table. Inputs are compressed with the
 * project's packing tool, and damaged streams are made by cutting good ones short or by filling a
 * buffer with 0xFF. The table tests hold the compressed vectors in locals, since an entry only
 * points at its bytes, and check that one bad entry leaves the others usable.
 */
#include "assets/asset_table.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "assets/brotli.hpp"
#include "assets/path_mapping.hpp"
#include "tools/asset_pack.hpp"

namespace orbela::assets {
namespace {

std::vector<std::uint8_t> to_bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Brotli, RoundTripsEmptyTextAndBinaryOfEverySize) {
  // A fixed seed gives the same bytes on every run.
  std::mt19937 rng(7);
  // The sizes include zero and lie on both sides of 4096, the decoder's piece size. Random bytes
  // hardly compress, so the 70000-byte case also needs many input pieces.
  for (std::size_t size : {0u, 1u, 4095u, 4096u, 4097u, 70000u}) {
    std::vector<std::uint8_t> input(size);
    for (auto& b : input) b = static_cast<std::uint8_t>(rng());
    auto compressed = tools::brotli_compress(input);
    auto output = brotli_decompress(compressed);
    ASSERT_TRUE(output) << size << ": " << output.error();
    EXPECT_EQ(*output, input) << size;
  }
  // The opposite case: a short stream that expands to 200004 bytes, which takes at least 49 output
  // buffers of 4096 bytes.
  const auto text = to_bytes(std::string(200000, 'a') + "tail");
  auto output = brotli_decompress(tools::brotli_compress(text));
  ASSERT_TRUE(output);
  EXPECT_EQ(*output, text);
}

TEST(Brotli, TruncatedStreamFailsWithUnexpectedEof) {
  std::vector<std::uint8_t> input(50000);
  std::mt19937 rng(3);
  for (auto& b : input) b = static_cast<std::uint8_t>(rng());
  auto compressed = tools::brotli_compress(input);
  // Covers no input at all, a single byte, half the stream, and a stream lacking just its last
  // byte.
  for (std::size_t keep : {std::size_t{0}, std::size_t{1}, compressed.size() / 2, compressed.size() - 1}) {
    auto output = brotli_decompress(std::span(compressed).first(keep));
    ASSERT_FALSE(output) << keep;
    EXPECT_EQ(output.error(), "Unexpected EOF") << keep;
  }
}

TEST(Brotli, GarbageFailsWithTheDecodersError) {
  const std::vector<std::uint8_t> garbage(64, 0xFF);
  auto output = brotli_decompress(garbage);
  ASSERT_FALSE(output);
  // Malformed data has to be told apart from a stream that merely stops early.
  EXPECT_NE(output.error(), "Unexpected EOF");
  EXPECT_FALSE(output.error().empty());
}

TEST(AssetTable, CorruptEntryFailsOnlyItsOwnRequest) {
  const auto index = tools::brotli_compress(to_bytes("<!doctype html><div id=app></div>"));
  const auto good = tools::brotli_compress(to_bytes("body{}"));
  auto broken = tools::brotli_compress(to_bytes(std::string(5000, 'x') + "y"));
  // Cut in half after compression, so the stream begins correctly and then runs out.
  broken.resize(broken.size() / 2);
  const std::vector<std::uint8_t> garbage(32, 0xFF);
  // Listed in key order, as the table requires. The last number is the size before compression:
  // 5000 + 1 characters for the script, 33 for the page.
  const AssetEntry entries[] = {
      {"/assets/broken.js", broken.data(), broken.size(), 5001},
      {"/assets/garbage.css", garbage.data(), garbage.size(), 10},
      {"/assets/good.css", good.data(), good.size(), 6},
      {"/index.html", index.data(), index.size(), 33},
  };
  const AssetTable table(entries, {});

  auto truncated = serve(table, "/assets/broken.js");
  ASSERT_FALSE(truncated);
  EXPECT_EQ(truncated.error().kind, ServeError::Kind::Corrupt);
  EXPECT_NE(truncated.error().message.find("Unexpected EOF"), std::string::npos);
  EXPECT_FALSE(serve(table, "/assets/garbage.css"));

  auto css = serve(table, "/assets/good.css");
  ASSERT_TRUE(css);
  EXPECT_EQ(std::string(css->body.begin(), css->body.end()), "body{}");
  // No entry has this key. The request succeeds because the table holds /index.html; the next test
  // leaves that page out and gets NotFound.
  EXPECT_TRUE(serve(table, "/week"));
}

TEST(AssetTable, WithoutEntryPageUnknownPathsAreNotFound) {
  const auto css = tools::brotli_compress(to_bytes("body{}"));
  const AssetEntry entries[] = {{"/a.css", css.data(), css.size(), 6}};
  const AssetTable table(entries, {});
  auto missing = serve(table, "/week");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ServeError::Kind::NotFound);
  EXPECT_NE(missing.error().message.find("week"), std::string::npos);
  EXPECT_TRUE(serve(table, "/a.css"));
}

TEST(AssetTable, LookupIsExact) {
  // Null data is enough here, because only keys are looked up and nothing is decompressed.
  const AssetEntry entries[] = {{"/a", nullptr, 0, 0}, {"/a/b", nullptr, 0, 0}, {"/b", nullptr, 0, 0}};
  const AssetTable table(entries, {});
  EXPECT_NE(table.find("/a/b"), nullptr);
  // The near misses differ by a trailing slash, a missing leading slash, letter case, or are
  // empty.
  EXPECT_EQ(table.find("/a/"), nullptr);
  EXPECT_EQ(table.find("a"), nullptr);
  EXPECT_EQ(table.find("/A"), nullptr);
  EXPECT_EQ(table.find(""), nullptr);
}

}  // namespace
}  // namespace orbela::assets
