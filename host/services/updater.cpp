/*
 * Lets the page look for an update, download it and swap it in, either with one command or in
 * separate steps. A check stores what it found in the resource table and hands out an id, which
 * the later commands use to find it again. Network and file work runs on detached threads that
 * hold copies of what they need; their results return through `on_main`, where handles and flags
 * are updated and the reply is sent. An archive passes its signature check before it is unpacked,
 * and the unpacked folder is checked before the swap.
 */
#include "services/updater.hpp"

#include <unistd.h>

#include <boost/json/object.hpp>

#include <thread>

#include "bridge/channel.hpp"
#include "update/administrator.hpp"
#include "update/app_folder.hpp"
#include "update/archive.hpp"
#include "update/check.hpp"
#include "update/http.hpp"

namespace orbela::services {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// What a successful check hands the page, by resource id.
struct UpdateHandle final : bridge::Resource {
  update::FoundUpdate found;
  // The archive once `updater.download` has fetched it and its signature held; what `updater.install` installs.
  std::shared_ptr<const std::vector<std::uint8_t>> verified_archive;
  // Set while `updater.download` works on this handle, so a second download of it is refused.
  bool downloading = false;
  explicit UpdateHandle(update::FoundUpdate f) : found(std::move(f)) {}
};

std::expected<fs::path, std::string> make_temp_folder() {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "orbela-update-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, so it needs the string's own buffer. It
  // is not called when the temporary directory lookup failed.
  if (ec || !::mkdtemp(pattern.data())) return std::unexpected(std::string("cannot make a temporary folder"));
  return fs::path(pattern);
}

// Removes a folder when it goes out of scope.
struct RemovedAtEnd {
  fs::path path;
  // The error code overload keeps remove_all from throwing inside a destructor; a folder that
  // cannot be removed is passed over.
  ~RemovedAtEnd() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// GETs the archive, reporting Started, Progress and Finished through `send`.
std::expected<std::vector<std::uint8_t>, std::string> fetch_archive(const update::Download& download,
                                                                    const update::HttpOptions& http,
                                                                    const std::function<void(json::value)>& send) {
  // The callbacks hold `send` by reference and this object is local, so both serve only while the
  // request below runs.
  update::DownloadEvents progress;
  progress.started = [&send](std::optional<std::uint64_t> length) {
    send(json::object{{"event", "Started"},
                      {"data", json::object{{"contentLength", length ? json::value(*length) : json::value(nullptr)}}}});
  };
  progress.chunk = [&send](std::uint64_t n) {
    send(json::object{{"event", "Progress"}, {"data", json::object{{"chunkLength", n}}}});
  };
  auto response = update::http_get(download.url, "application/octet-stream", http, &progress);
  if (!response) return std::unexpected(response.error());
  // Without this test the body of an error page would be taken for the archive. Finished is sent
  // after it, so a refused request does not report the end of a download.
  if (response->status < 200 || response->status >= 300)
    return std::unexpected("the update archive was not served (HTTP " + std::to_string(response->status) + ")");
  send(json::object{{"event", "Finished"}});
  return std::move(response->body);
}

}  // namespace

std::expected<void, std::string> verify_archive(std::span<const std::uint8_t> archive, std::string_view signature,
                                                const update::MinisignPublicKey& key) {
  auto sig = update::parse_minisign_signature(signature);
  if (!sig) return std::unexpected(sig.error());
  if (auto verified = update::verify_minisign(key, *sig, archive); !verified) return std::unexpected(verified.error());
  return {};
}

std::expected<void, std::string> install_archive(std::span<const std::uint8_t> archive, std::string_view signature,
                                                 const update::MinisignPublicKey& key, const fs::path& executable) {
  // The folder found is not kept, as the second half looks it up again. Asking first reports an
  // unsuitable executable before the signature work begins.
  if (auto folder = update::application_folder(executable); !folder) return std::unexpected(folder.error());
  // Has to stay ahead of the next call, which does not look at signatures itself.
  if (auto verified = verify_archive(archive, signature, key); !verified) return verified;
  return install_verified_archive(archive, executable);
}

std::expected<void, std::string> install_verified_archive(std::span<const std::uint8_t> archive,
                                                          const fs::path& executable) {
  auto folder = update::application_folder(executable);
  if (!folder) return std::unexpected(folder.error());

  // Beside the folder when its parent is writable (one file system, so the swap is a rename);
  // otherwise in a temporary folder, from where an administrator copies it beside the folder.
  const bool writable = ::access(folder->parent_path().c_str(), W_OK | X_OK) == 0;
  // The access test is on the parent because a rename changes the parent's entries, which takes
  // write and search permission there.
  auto work = writable ? update::make_work_folder(*folder) : make_temp_folder();
  if (!work) return std::unexpected(work.error());
  // Created before unpacking, so a failure in any later step still removes the work folder. On the
  // last two returns the swap runs first and the removal follows.
  RemovedAtEnd cleanup{*work};
  auto unpacked = update::unpack_archive(archive, *work);
  if (!unpacked) return std::unexpected(unpacked.error());
  if (auto ok = update::check_new_folder(*unpacked); !ok) return ok;
  if (writable) return update::swap_in(*folder, *unpacked);
  return update::swap_in_as_administrator(executable, *folder, *unpacked);
}

std::expected<std::unique_ptr<Updater>, std::string> Updater::create(const config::UpdaterConfig& config,
                                                                     std::string current_version) {
  if (config.endpoints.empty()) return std::unexpected(std::string("the updater has no endpoint"));
  for (const std::string& endpoint : config.endpoints)
    if (!endpoint.starts_with("https://") || endpoint.size() <= 8)
      return std::unexpected("update endpoints must be HTTPS URLs: \"" + endpoint + "\"");
  // Parsed only as a check; the text itself is what gets stored.
  if (auto v = update::parse_version(current_version); !v) return std::unexpected("the version is invalid: " + v.error());
  std::optional<update::MinisignPublicKey> key;
  if (!config.pubkey.empty()) {
    auto parsed = update::parse_minisign_public_key(config.pubkey);
    if (!parsed) return std::unexpected(parsed.error());
    key = *parsed;
  }
  // The constructor is private, so make_unique could not call it.
  return std::unique_ptr<Updater>(new Updater(config, std::move(current_version), key));
}

void Updater::attach(ServiceContext& ctx) {
  HostPlatform& platform = ctx.platform;
  executable_ = platform.executable_path();
  // Work folders of an update that was interrupted are removed now.
  if (auto folder = update::application_folder(executable_)) update::remove_leftovers(*folder);

  update::HttpOptions http;
  http.user_agent = "orbela-updater/" + current_version_;
  http.ca_file = config_.ca_file;
  bridge::ResourceTable& resources = ctx.resources;
  // Weak, because a shared copy held by a thread would keep the token alive after the updater is
  // gone.
  std::weak_ptr<int> alive = alive_;
  // Runs `task` on the main thread, unless the updater is gone by then.
  auto on_main = [&platform, alive](std::function<void()> task) {
    // The token is tested when the task runs, not when it is queued, so an updater destroyed in
    // between is noticed and the task is dropped. `platform` is held by reference and must outlive
    // the detached threads.
    platform.run_on_main([alive, task = std::move(task)] {
      if (!alive.expired()) task();
    });
  };

  ctx.bridge.add_command("updater.check", [this, http, on_main, &resources](const bridge::Invocation&, bridge::Reply reply) {
    if (!key_) return reply(nullptr);  // updates are off in a build without a public key
    // Members are copied into the thread and `this` is not captured, since the updater may be
    // destroyed while the request is still running.
    std::thread([endpoints = config_.endpoints, version = current_version_, target = target_, http, on_main,
                 &resources, reply = std::move(reply)] {
      // A copy, so the limits of 1 MiB (1 << 20 bytes) and 60 seconds apply to manifests and not
      // to archive downloads.
      update::HttpOptions manifest_http = http;
      manifest_http.max_body_bytes = 1 << 20;  // a manifest is a few hundred bytes
      manifest_http.deadline = std::chrono::seconds(60);
      auto found = update::check_endpoints(endpoints, version, target, [&manifest_http](const std::string& url) {
        return update::http_get(url, "application/json", manifest_http);
      });
      on_main([found = std::move(found), version, &resources, reply]() mutable {
        // Two layers are told apart: an outer error means the check failed, an empty inner value
        // means there is no update and answers null.
        if (!found) return reply(bridge::fail(bridge::ErrorKind::Failed, found.error()));
        if (!*found) return reply(nullptr);
        // `m` points into `found`, which is moved into the resource table below. The manifest
        // fields must therefore be read before that move.
        const update::Manifest& m = (*found)->manifest;
        json::object handle{{"currentVersion", version},
                            {"version", m.version.text()},
                            {"date", m.pub_date ? json::value(*m.pub_date) : json::value(nullptr)},
                            {"body", m.notes ? json::value(*m.notes) : json::value(nullptr)},
                            {"rawJson", m.raw}};
        handle["rid"] = resources.add(std::make_unique<UpdateHandle>(std::move(**found)));
        reply(handle);
      });
    }).detach();
  });

  ctx.bridge.add_command(
      "updater.downloadAndInstall", [this, http, on_main, &resources, deliver = ctx.deliver](const bridge::Invocation& inv, bridge::Reply reply) {
        auto rid = bridge::id_arg(inv.args, "rid");
        if (!rid) return reply(std::unexpected(rid.error()));
        // The range test comes before the cast, which would otherwise wrap a large id onto a
        // different one: 4294967297 would become 1.
        auto* handle = *rid <= UINT32_MAX ? resources.get_as<UpdateHandle>(static_cast<std::uint32_t>(*rid)) : nullptr;
        if (!handle) return reply(bridge::fail(bridge::ErrorKind::Invalid, "no update with id " + std::to_string(*rid)));
        auto channel = bridge::Channel::from_argument(inv, "onEvent", deliver);
        if (!channel) return reply(std::unexpected(channel.error()));
        if (!key_) return reply(bridge::fail(bridge::ErrorKind::Failed, "updates are off in this build"));
        // One flag serves this command and `updater.install`, so two installs cannot overlap even
        // for different updates. It is set after the last refusal, so an early return cannot leave
        // it on.
        if (*installing_) return reply(bridge::fail(bridge::ErrorKind::Failed, "an update is being installed already"));
        *installing_ = true;
        // Shared because each queued event holds the channel, and the last may run after the
        // worker thread has ended.
        auto events = std::make_shared<bridge::Channel>(std::move(*channel));
        auto send = [on_main, events](json::value message) { on_main([events, message] { events->send(message); }); };
        std::thread([download = handle->found.download, key = *key_, executable = executable_, http, on_main, send,
                     installing = installing_, reply = std::move(reply)] {
          std::expected<void, std::string> outcome;
          auto archive = fetch_archive(download, http, send);
          if (!archive) outcome = std::unexpected(archive.error());
          else outcome = install_archive(*archive, download.signature, key, executable);
          // The flag is cleared on success and failure alike, before the reply, so a failed
          // install can be tried again.
          on_main([outcome, installing, reply] {
            *installing = false;
            if (!outcome) return reply(bridge::fail(bridge::ErrorKind::Failed, outcome.error()));
            reply(nullptr);
          });
        }).detach();
      });

  // The same two steps one at a time: download verifies the signature before anything is kept; install
  // unpacks and swaps in only an archive that a download of this update verified.
  auto update_of = [&resources](const bridge::Invocation& inv) -> std::expected<std::pair<std::uint32_t, UpdateHandle*>, bridge::BridgeError> {
    auto rid = bridge::id_arg(inv.args, "rid");
    if (!rid) return std::unexpected(rid.error());
    auto* handle = *rid <= UINT32_MAX ? resources.get_as<UpdateHandle>(static_cast<std::uint32_t>(*rid)) : nullptr;
    if (!handle) return bridge::fail(bridge::ErrorKind::Invalid, "no update with id " + std::to_string(*rid));
    return std::pair{static_cast<std::uint32_t>(*rid), handle};
  };
  ctx.bridge.add_command("updater.download", [this, http, on_main, update_of, &resources, deliver = ctx.deliver](
                                                 const bridge::Invocation& inv, bridge::Reply reply) {
    auto found = update_of(inv);
    if (!found) return reply(std::unexpected(found.error()));
    auto [rid, handle] = *found;
    auto channel = bridge::Channel::from_argument(inv, "onEvent", deliver);
    if (!channel) return reply(std::unexpected(channel.error()));
    if (!key_) return reply(bridge::fail(bridge::ErrorKind::Failed, "updates are off in this build"));
    // This flag belongs to one handle, so different updates may download at the same time.
    if (handle->downloading) return reply(bridge::fail(bridge::ErrorKind::Failed, "this update is being downloaded already"));
    handle->downloading = true;
    auto events = std::make_shared<bridge::Channel>(std::move(*channel));
    auto send = [on_main, events](json::value message) { on_main([events, message] { events->send(message); }); };
    // Captures `rid` and not `handle`: the page may close the update while the thread is running.
    std::thread([download = handle->found.download, key = *key_, http, on_main, send, rid, &resources,
                 reply = std::move(reply)] {
      // The bytes sit behind a shared pointer, so copying the outcome into the main-thread task
      // does not copy the archive.
      std::expected<std::shared_ptr<const std::vector<std::uint8_t>>, std::string> outcome;
      auto archive = fetch_archive(download, http, send);
      if (!archive) outcome = std::unexpected(archive.error());
      else if (auto verified = verify_archive(*archive, download.signature, key); !verified)
        outcome = std::unexpected(verified.error());
      else outcome = std::make_shared<const std::vector<std::uint8_t>>(std::move(*archive));
      on_main([outcome, rid, &resources, reply] {
        auto* handle = resources.get_as<UpdateHandle>(rid);
        // Cleared before the outcome is examined, so a failed download can be repeated.
        if (handle) handle->downloading = false;
        if (!outcome) return reply(bridge::fail(bridge::ErrorKind::Failed, outcome.error()));
        if (!handle) return reply(bridge::fail(bridge::ErrorKind::Failed, "the update was closed during its download"));
        // The one place that sets this field, reached only after the signature held.
        // `updater.install` relies on that and does not verify again.
        handle->verified_archive = *outcome;
        reply(nullptr);
      });
    }).detach();
  });
  ctx.bridge.add_command("updater.install", [this, on_main, update_of](const bridge::Invocation& inv, bridge::Reply reply) {
    auto found = update_of(inv);
    if (!found) return reply(std::unexpected(found.error()));
    UpdateHandle* handle = found->second;
    // Also covers a build without a key: `updater.download` refuses there, so no archive is ever
    // stored.
    if (!handle->verified_archive)
      return reply(bridge::fail(bridge::ErrorKind::Failed,
                                "this update has not been downloaded and verified: download it first (updater.download)"));
    if (*installing_) return reply(bridge::fail(bridge::ErrorKind::Failed, "an update is being installed already"));
    *installing_ = true;
    // The thread takes its own share of the archive, so closing the update does not free the bytes
    // during the install. The handle keeps its share, and a failed install can be retried without
    // another download.
    std::thread([archive = handle->verified_archive, executable = executable_, on_main, installing = installing_,
                 reply = std::move(reply)] {
      auto outcome = install_verified_archive(*archive, executable);
      on_main([outcome, installing, reply] {
        *installing = false;
        if (!outcome) return reply(bridge::fail(bridge::ErrorKind::Failed, outcome.error()));
        reply(nullptr);
      });
    }).detach();
  });
}

}  // namespace orbela::services
