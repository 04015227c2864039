#pragma once
// The updater: checks the update endpoint for a newer version, downloads its archive with progress
// events, verifies its minisign signature and swaps the installed application folder. Network and
// file work runs on a thread of its own; replies and events go out on the main thread.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "config/host_config.hpp"
#include "services/host_service.hpp"
#include "update/manifest.hpp"
#include "update/minisign.hpp"

namespace orbela::services {

class Updater final : public HostService {
 public:
  // Fails on an unusable configuration: no endpoint, an endpoint that is not HTTPS, a malformed key.
  // An empty key turns updates off: checks find nothing and nothing is installed.
  static std::expected<std::unique_ptr<Updater>, std::string> create(const config::UpdaterConfig& config,
                                                                     std::string current_version);
  std::string_view name() const override { return "updater"; }
  void attach(ServiceContext& context) override;

 private:
  Updater(config::UpdaterConfig config, std::string current_version, std::optional<update::MinisignPublicKey> key)
      : config_(std::move(config)), current_version_(std::move(current_version)), key_(key) {}

  config::UpdaterConfig config_;
  std::string current_version_;
  std::optional<update::MinisignPublicKey> key_;
  update::Target target_ = update::build_target();
  std::filesystem::path executable_;
  std::shared_ptr<bool> installing_ = std::make_shared<bool>(false);
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Downloaded archive → verified → unpacked → swapped in for the application folder of `executable`.
// Nothing is unpacked before the signature holds; the old folder stays whole on every failure.
std::expected<void, std::string> install_archive(std::span<const std::uint8_t> archive, std::string_view signature,
                                                 const update::MinisignPublicKey& key,
                                                 const std::filesystem::path& executable);

// The first half of `install_archive`: the archive's minisign signature holds for `key`.
std::expected<void, std::string> verify_archive(std::span<const std::uint8_t> archive, std::string_view signature,
                                                const update::MinisignPublicKey& key);
// The second half: unpacks an archive whose signature was verified and swaps it in.
std::expected<void, std::string> install_verified_archive(std::span<const std::uint8_t> archive,
                                                          const std::filesystem::path& executable);

}  // namespace orbela::services
