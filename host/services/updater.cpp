#include "services/updater.hpp"

#include <vector>

namespace orbela::services {

namespace {

std::expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.size() % 4 != 0) return std::unexpected(std::string("invalid Base64 length"));
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else if (pad > 0 || (v[k] = value(c)) < 0) {
        return std::unexpected(std::string("invalid Base64 text"));
      }
    }
    const std::uint32_t n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
  }
  return out;
}

}  // namespace

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view base64_file) {
  auto file = base64_decode(base64_file);
  if (!file) return std::unexpected("the update public key is not Base64: " + file.error());
  const std::string text(file->begin(), file->end());
  const auto newline = text.find('\n');
  if (newline == std::string::npos || !text.starts_with("untrusted comment:"))
    return std::unexpected(std::string("the update public key is not a minisign public-key file"));
  std::string_view line = std::string_view(text).substr(newline + 1);
  if (const auto end = line.find_first_of("\r\n"); end != std::string_view::npos) line = line.substr(0, end);
  auto record = base64_decode(line);
  if (!record || record->size() != 42 || (*record)[0] != 'E' || (*record)[1] != 'd')
    return std::unexpected(std::string("the update public key holds no Ed25519 key record"));
  MinisignPublicKey key;
  std::copy(record->begin() + 2, record->begin() + 10, key.key_id.begin());
  std::copy(record->begin() + 10, record->end(), key.key.begin());
  return key;
}

std::expected<std::unique_ptr<Updater>, std::string> Updater::create(const config::UpdaterConfig& config) {
  if (config.endpoints.empty()) return std::unexpected(std::string("the updater has no endpoint"));
  for (const std::string& endpoint : config.endpoints)
    if (!endpoint.starts_with("https://") || endpoint.size() <= 8)
      return std::unexpected("update endpoints must be HTTPS URLs: \"" + endpoint + "\"");
  // No key pair exists yet; an empty key is accepted until updates are implemented. A key that is
  // given must be well formed.
  if (!config.pubkey.empty())
    if (auto key = parse_minisign_public_key(config.pubkey); !key) return std::unexpected(key.error());
  return std::unique_ptr<Updater>(new Updater(config));
}

}  // namespace orbela::services
