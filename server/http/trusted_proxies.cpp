/*
 * Decides whether a peer is a configured proxy and, if so, reads the client's address and scheme
 * from the headers it sent. Configured entries and received addresses alike pass through
 * address_bytes into one 16-byte form, so a single bitwise prefix comparison serves IPv4 and IPv6.
 * parse fills the network list, and client_address and forwarded_https ask trusts about the peer
 * before a header value counts.
 */
#include "http/trusted_proxies.hpp"

#include <charconv>
#include <optional>

namespace orbela::http {

namespace {

namespace ip = boost::asio::ip;

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The 16 bytes of an address; IPv4 and IPv4-mapped IPv6 give the same bytes.
std::optional<std::array<std::uint8_t, 16>> address_bytes(std::string_view text) {
  text = trim(text);
  if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  boost::system::error_code ec;
  ip::address address = ip::make_address(std::string(text), ec);
  if (ec) return std::nullopt;
  if (address.is_v4()) return ip::make_address_v6(ip::v4_mapped, address.to_v4()).to_bytes();
  ip::address_v6 v6 = address.to_v6();
  // The 16 bytes have no room for a scope id, so an address with one is refused instead of being
  // compared without it.
  if (v6.scope_id() != 0) return std::nullopt;
  return v6.to_bytes();
}

// The usual text of an address, an IPv4-mapped one written as IPv4.
std::string address_text(const std::array<std::uint8_t, 16>& bytes) {
  ip::address_v6 v6(bytes);
  if (v6.is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, v6).to_string();
  return v6.to_string();
}

// The comma-separated items of a header value, right-most first.
std::vector<std::string_view> items_from_right(std::string_view list) {
  std::vector<std::string_view> items;
  // Runs at least once: an empty list gives one empty item, so callers may take front() without a
  // check.
  while (true) {
    auto comma = list.rfind(',');
    items.push_back(trim(comma == std::string_view::npos ? list : list.substr(comma + 1)));
    if (comma == std::string_view::npos) break;
    list = list.substr(0, comma);
  }
  return items;
}

}  // namespace

std::expected<TrustedProxies, std::string> TrustedProxies::parse(const std::vector<std::string>& entries) {
  TrustedProxies proxies;
  for (const std::string& entry : entries) {
    std::string_view text = trim(entry);
    auto slash = text.find('/');
    auto bytes = address_bytes(text.substr(0, slash));
    // The family is told by the colon, not by the bytes, since a mapped address written as IPv6
    // has its prefix counted over 128 bits, not 32.
    bool v4 = bytes && text.substr(0, slash).find(':') == std::string_view::npos;
    Network network;
    bool ok = bytes.has_value();
    if (ok) network.bytes = *bytes;
    if (ok && slash != std::string_view::npos) {
      std::string_view digits = text.substr(slash + 1);
      unsigned prefix = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
      ok = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && prefix <= (v4 ? 32u : 128u);
      network.prefix = v4 ? prefix + 96 : prefix;
    }
    if (!ok) return std::unexpected("a trusted proxy must be an IP address or ADDRESS/PREFIX, not " + entry);
    proxies.networks_.push_back(network);
  }
  return proxies;
}

bool TrustedProxies::contains(const Network& network, const std::array<std::uint8_t, 16>& address) const {
  unsigned bits = network.prefix;
  for (std::size_t i = 0; i < 16 && bits > 0; ++i, bits = bits >= 8 ? bits - 8 : 0) {
    std::uint8_t mask = bits >= 8 ? 0xff : static_cast<std::uint8_t>(0xff << (8 - bits));
    if ((network.bytes[i] & mask) != (address[i] & mask)) return false;
  }
  return true;
}

bool TrustedProxies::trusts(std::string_view address) const {
  if (networks_.empty()) return false;
  auto bytes = address_bytes(address);
  if (!bytes) return false;
  for (const auto& network : networks_) {
    if (contains(network, *bytes)) return true;
  }
  return false;
}

std::string TrustedProxies::client_address(std::string_view peer, std::string_view forwarded_for) const {
  if (!trusts(peer) || trim(forwarded_for).empty()) return std::string(peer);
  // Walk from the nearest hop outwards: each trusted hop vouches for the one before it. The first hop that is not
  // a trusted proxy is the client; an unreadable entry vouches for nothing, so the last trusted hop stands.
  std::string client(peer);
  for (std::string_view item : items_from_right(forwarded_for)) {
    auto bytes = address_bytes(item);
    if (!bytes) break;
    // Set before the check, so a list of nothing but proxies ends with its left-most address.
    client = address_text(*bytes);
    if (!trusts(client)) break;
  }
  return client;
}

bool TrustedProxies::forwarded_https(std::string_view peer, std::string_view forwarded_proto) const {
  if (!trusts(peer)) return false;
  std::string_view nearest = items_from_right(forwarded_proto).front();
  // Or-ing 0x20 turns ASCII capitals into small letters; the size test comes first because it
  // guards the indexing.
  return nearest.size() == 5 && (nearest[0] | 0x20) == 'h' && (nearest[1] | 0x20) == 't' && (nearest[2] | 0x20) == 't' &&
         (nearest[3] | 0x20) == 'p' && (nearest[4] | 0x20) == 's';
}

}  // namespace orbela::http
