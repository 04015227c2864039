#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "config/host_config.hpp"
#include "services/host_service.hpp"

namespace orbela::services {

// A minisign public key: algorithm "Ed", an 8-byte key id and the 32-byte Ed25519 key.
struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads the Base64 text of a minisign public-key file (a comment line, then the Base64 key record).
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view base64_file);

// The updater as far as this build goes: its configuration is checked when it is registered; its
// operations (check, download, install, download and install) are not provided yet and answer
// "not supported".
class Updater final : public HostService {
 public:
  static std::expected<std::unique_ptr<Updater>, std::string> create(const config::UpdaterConfig& config);
  std::string_view name() const override { return "updater"; }
  void attach(ServiceContext&) override {}

 private:
  explicit Updater(config::UpdaterConfig config) : config_(std::move(config)) {}
  config::UpdaterConfig config_;
};

}  // namespace orbela::services
