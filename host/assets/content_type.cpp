/*
 * Decides the content type of an asset from its bytes and its path. Container formats are tried
 * first, then a fixed signature table, then HTML and XML text; the extension table answers when
 * nothing matched, and a ".svg" path skips the bytes altogether. The returned views point at
 * string literals, so they stay valid for the whole program.
 */
#include "assets/content_type.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace orbela::assets {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool starts_with(Bytes b, std::size_t offset, std::string_view magic) {
  if (b.size() < offset + magic.size()) return false;
  return std::memcmp(b.data() + offset, magic.data(), magic.size()) == 0;
}

char lower(std::uint8_t c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); }

// Only the input is folded to lower case, so the pattern has to be written in lower case: "<HTML"
// in the input matches "<html", but a pattern "<HTML" would match nothing.
bool starts_with_nocase(Bytes b, std::size_t offset, std::string_view pattern) {
  if (b.size() < offset + pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (lower(b[offset + i]) != pattern[i]) return false;
  return true;
}

// HTML is recognised by its usual opening tags after leading white space; the tag must end there.
bool looks_like_html(Bytes b) {
  std::size_t i = 0;
  while (i < b.size() && (b[i] == ' ' || b[i] == '\t' || b[i] == '\n' || b[i] == '\r' || b[i] == '\f')) ++i;
  if (starts_with(b, i, "\xEF\xBB\xBF")) i += 3;
  static constexpr std::array<std::string_view, 17> tags = {
      "<!doctype html", "<html", "<head", "<script", "<iframe", "<h1", "<div", "<font", "<table",
      "<a", "<style", "<title", "<b", "<body", "<br", "<p", "<!--"};
  for (auto tag : tags) {
    // A failed candidate moves on to the next tag, because one tag can be a prefix of another:
    // "<body>" matches "<b" first, is rejected since "o" follows, and is accepted later by
    // "<body".
    if (!starts_with_nocase(b, i, tag)) continue;
    const std::size_t end = i + tag.size();
    if (end >= b.size()) continue;
    if (tag == "<!--" || b[end] == ' ' || b[end] == '>') return true;
  }
  return false;
}

std::optional<std::string_view> iso_media(Bytes b) {
  // The brand occupies bytes 8 to 11, hence at least 12 bytes before the view below is formed.
  if (!starts_with(b, 4, "ftyp") || b.size() < 12) return std::nullopt;
  const std::string_view brand(reinterpret_cast<const char*>(b.data() + 8), 4);
  if (brand == "avif" || brand == "avis") return "image/avif";
  if (brand == "heic" || brand == "heix" || brand == "mif1") return "image/heif";
  if (brand == "M4A " || brand == "M4B ") return "audio/mp4";
  if (brand == "qt  ") return "video/quicktime";
  if (brand == "3gp4" || brand == "3gp5") return "video/3gpp";
  return "video/mp4";
}

}  // namespace

std::optional<std::string_view> sniff_content_type(Bytes b) {
  struct Magic {
    std::size_t offset;
    std::string_view bytes;
    std::string_view type;
  };
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length of signatures that hold zero bytes; from a plain literal,
  // "MM\x00*" would shrink to "MM", and those starting with zero would be empty and match every
  // input. The split literals stop a hex escape from swallowing the next character, such as the
  // "a" of "asm".
  static constexpr std::array<Magic, 26> table = {{
      {0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
      {0, "\xFF\xD8\xFF"sv, "image/jpeg"},
      {0, "GIF87a"sv, "image/gif"},
      {0, "GIF89a"sv, "image/gif"},
      {0, "BM"sv, "image/bmp"},
      {0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"},
      {0, "II*\x00"sv, "image/tiff"},
      {0, "MM\x00*"sv, "image/tiff"},
      {0, "wOFF"sv, "font/woff"},
      {0, "wOF2"sv, "font/woff2"},
      {0, "\x00\x01\x00\x00\x00"sv, "font/ttf"},
      {0, "OTTO"sv, "font/otf"},
      {0, "%PDF-"sv, "application/pdf"},
      {0, "PK\x03\x04"sv, "application/zip"},
      {0, "\x1F\x8B"sv, "application/gzip"},
      {0, "BZh"sv, "application/x-bzip2"},
      {0, "\xFD" "7zXZ\x00"sv, "application/x-xz"},
      {0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
      {257, "ustar"sv, "application/x-tar"},
      {0, "\x00" "asm"sv, "application/wasm"},
      {0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
      {0, "OggS"sv, "audio/ogg"},
      {0, "fLaC"sv, "audio/flac"},
      {0, "ID3"sv, "audio/mpeg"},
      {0, "\xFF\xFB"sv, "audio/mpeg"},
      {0, "{\\rtf"sv, "application/rtf"},
  }};

  // The four bytes at offset 8 tell these containers apart; another kind of RIFF file falls
  // through to the checks below.
  if (starts_with(b, 0, "RIFF") && b.size() >= 12) {
    if (starts_with(b, 8, "WEBP")) return "image/webp";
    if (starts_with(b, 8, "WAVE")) return "audio/wav";
    if (starts_with(b, 8, "AVI ")) return "video/x-msvideo";
  }
  if (auto media = iso_media(b)) return media;
  for (const auto& m : table)
    if (starts_with(b, m.offset, m.bytes)) return m.type;
  if (looks_like_html(b)) return "text/html";
  if (starts_with(b, 0, "<?xml")) return "text/xml";
  return std::nullopt;
}

std::string_view content_type_for_extension(std::string_view path) {
  const auto dot = path.rfind('.');
  // The last dot is sought in the whole path, not just its final segment, so "a.b/c" yields "b/c",
  // which is unknown and becomes HTML.
  const std::string_view ext = dot == std::string_view::npos ? path : path.substr(dot + 1);
  struct Entry {
    std::string_view ext, type;
  };
  static constexpr std::array<Entry, 16> table = {{
      {"css", "text/css"},          {"less", "text/css"},
      {"sass", "text/css"},         {"styl", "text/css"},
      {"csv", "text/csv"},          {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},    {"mjs", "text/javascript"},
      {"json", "application/json"}, {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},         {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},     {"txt", "text/plain"},
      {"bin", "application/octet-stream"},
  }};
  for (const auto& e : table)
    if (e.ext == ext) return e.type;
  return "text/html";
}

std::string_view content_type_for(std::string_view path, Bytes bytes) {
  // SVG is text, and its bytes could be sniffed as "text/xml" or "text/html", so the path has to
  // decide before they are looked at.
  if (path.ends_with(".svg")) return content_type_for_extension(path);
  const auto sniffed = sniff_content_type(bytes);
  if (!sniffed || *sniffed == "text/plain") return content_type_for_extension(path);
  return *sniffed;
}

}  // namespace orbela::assets
