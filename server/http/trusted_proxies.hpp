// Proxies whose forwarding headers are believed. Behind a reverse proxy every connection comes from the proxy, so
// per-client limits would count all clients as one; a proxy named here reports the client it forwards for in
// X-Forwarded-For, and whether that client used HTTPS in X-Forwarded-Proto. Any other peer's headers are ignored.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace orbela::http {

class TrustedProxies {
 public:
  TrustedProxies() = default;

  // Each entry an address ("10.0.0.7", "::1") or a network ("10.0.0.0/8", "fd00::/8"); an error names the first
  // entry that is neither.
  static std::expected<TrustedProxies, std::string> parse(const std::vector<std::string>& entries);

  bool empty() const { return networks_.empty(); }
  bool trusts(std::string_view address) const;

  // The client of a request from `peer`: when the peer is trusted, the right-most address of the X-Forwarded-For
  // list (`forwarded_for`, all its fields joined by commas) that is not itself a trusted proxy; otherwise the peer.
  std::string client_address(std::string_view peer, std::string_view forwarded_for) const;

  // Whether the client used HTTPS: only a trusted peer's right-most X-Forwarded-Proto value counts.
  bool forwarded_https(std::string_view peer, std::string_view forwarded_proto) const;

 private:
  struct Network {
    std::array<std::uint8_t, 16> bytes{};  // IPv4 as an IPv4-mapped IPv6 address
    unsigned prefix = 128;
  };
  bool contains(const Network& network, const std::array<std::uint8_t, 16>& address) const;
  std::vector<Network> networks_;
};

}  // namespace orbela::http
