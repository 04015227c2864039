/*
 * Chooses a coding from Accept-Encoding and rewrites a JSON answer's body with it.
 * compress_answer() drives the rest: it filters by size, existing coding and content type, records
 * the Vary field, then calls choose_encoding() and encode(). Header lists are walked as views, cut
 * at each comma or semicolon. A failed compression throws before the body is replaced.
 */
#include "http/compression.hpp"

#include <brotli/encode.h>
#include <zlib.h>

#include <cctype>
#include <stdexcept>

namespace orbela::http {

namespace {

// Brotli at quality 4 and gzip at level 5: a few milliseconds for the largest list answers, about a tenth of
// their size; higher levels cost several times the time for a few per cent.
constexpr int kBrotliQuality = 4;
// The base-2 logarithm of the window size, so 20 means about 1 MiB.
constexpr int kBrotliWindow = 20;
constexpr int kGzipLevel = 5;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool same_word(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for negative char values, which bytes above 127 can
    // be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The q value of one list item's parameters ("q=0.5"); 1 when absent, 0 when malformed.
double quality(std::string_view params) {
  // Parameters before q are skipped: "level=1;q=0.5" passes over the first and returns 0.5.
  while (!params.empty()) {
    auto semi = params.find(';');
    std::string_view p = trim(params.substr(0, semi));
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
      std::string value(trim(p.substr(2)));
      try {
        std::size_t used = 0;
        double q = std::stod(value, &used);
        // stod stops at the first character it cannot use, so "0.5x" reads 3 of 4 characters and
        // counts as malformed. An empty value makes it throw, which also gives 0.
        return used == value.size() ? q : 0;
      } catch (const std::exception&) {
        return 0;
      }
    }
  }
  return 1;
}

std::string brotli(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  // Goes in as the room available and comes back as the bytes written, hence the resize below.
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(kBrotliQuality, kBrotliWindow, BROTLI_MODE_TEXT, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string gzip(std::string_view bytes) {
  z_stream z{};
  // 15 + 16: a gzip wrapper around the deflate stream.
  if (deflateInit2(&z, kGzipLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("gzip set-up failed");
  }
  // The bound is asked for after set-up, so it covers the chosen level and wrapper. With that much
  // room one deflate call with Z_FINISH can complete the stream.
  std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Checked after deflateEnd, so the compressor's memory is released on failure too.
  if (rc != Z_STREAM_END) throw std::runtime_error("gzip compression failed");
  return out;
}

}  // namespace

Encoding choose_encoding(std::string_view header) {
  // -1 means not named, which differs from 0, named but refused. With "gzip;q=0, *" the star gives
  // br 1 while gzip stays 0, so br is chosen.
  double br = -1, gz = -1, any = -1;
  while (!header.empty()) {
    auto comma = header.find(',');
    std::string_view item = trim(header.substr(0, comma));
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    auto semi = item.find(';');
    std::string_view name = trim(item.substr(0, semi));
    double q = semi == std::string_view::npos ? 1 : quality(item.substr(semi + 1));
    if (same_word(name, "br")) br = q;
    else if (same_word(name, "gzip") || same_word(name, "x-gzip")) gz = q;
    else if (name == "*") any = q;
  }
  if (br < 0) br = any;
  if (gz < 0) gz = any;
  // Brotli wins ties, but a higher client preference for gzip counts: "gzip, br" gives br, and
  // "br;q=0.5, gzip;q=0.8" gives gzip.
  if (br > 0 && br >= gz) return Encoding::br;
  if (gz > 0) return Encoding::gzip;
  return Encoding::identity;
}

std::string encode(std::string_view bytes, Encoding encoding) {
  switch (encoding) {
    case Encoding::br: return brotli(bytes);
    case Encoding::gzip: return gzip(bytes);
    case Encoding::identity: break;
  }
  return std::string(bytes);
}

void add_vary(Response& res, std::string_view name) {
  std::string current(res[bhttp::field::vary]);
  std::string_view rest = current;
  while (!rest.empty()) {
    auto comma = rest.find(',');
    // Compares whole list items without regard to case, so a longer field name containing this one
    // is no match. "Origin" becomes "Origin, Accept-Encoding".
    if (same_word(trim(rest.substr(0, comma)), name)) return;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  res.set(bhttp::field::vary, current.empty() ? std::string(name) : current + ", " + std::string(name));
}

void compress_answer(const Request& req, Response& res) {
  // An answer that already has a Content-Encoding is left alone, so it is not coded twice.
  if (res.body().size() < kCompressFrom || res.count(bhttp::field::content_encoding)) return;
  // A prefix test, so a charset parameter after the type is accepted.
  if (!res[bhttp::field::content_type].starts_with("application/json")) return;
  // Comes before the choice because a cache must keep plain and coded answers apart, whichever
  // goes out now.
  add_vary(res, "Accept-Encoding");
  Encoding encoding = choose_encoding(req[bhttp::field::accept_encoding]);
  if (encoding == Encoding::identity) return;
  // Content-Length is not updated here, so a length computed before this call would no longer fit
  // the body.
  res.body() = encode(res.body(), encoding);
  res.set(bhttp::field::content_encoding, encoding == Encoding::br ? "br" : "gzip");
}

}  // namespace orbela::http
