// The bridge's message parsing and checks: any message from any caller gets exactly one reply, and an operation
// runs only for a trusted origin in the main window with arguments inside its scopes.
#include <boost/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "bridge/bridge.hpp"

using namespace orbela;
namespace json = boost::json;

namespace {

// The handlers capture this, so the object must stay at one address; the entry point keeps a
// single static instance and clears ran and opened before each message.
struct Fixture {
  bridge::Bridge bridge{config::PermissionSet::granted_to_interface(), {"app://orbela"}};
  bridge::Caller last_caller;
  bool ran = false;
  std::string opened;

  Fixture() {
    bridge.add_sync_command("app.getName", [this](const bridge::Invocation& inv) -> bridge::Result {
      ran = true;
      last_caller = inv.caller;
      return json::value("Orbela");
    });
    bridge.add_sync_command("opener.openUrl", [this](const bridge::Invocation& inv) -> bridge::Result {
      // Set before the argument is read, so a call later refused for a bad url still counts as
      // having run.
      ran = true;
      last_caller = inv.caller;
      auto url = bridge::string_arg(inv.args, "url");
      if (!url) return std::unexpected(url.error());
      opened = *url;
      return json::value(nullptr);
    });
    bridge.add_sync_command("resources.close", [this](const bridge::Invocation& inv) -> bridge::Result {
      ran = true;
      last_caller = inv.caller;
      auto id = bridge::id_arg(inv.args, "rid");
      if (!id) return std::unexpected(id.error());
      return json::value(*id);
    });
  }
};

// The message is not NUL-terminated, hence the explicit length; abort() makes the fuzzer record
// the input.
[[noreturn]] void finding(const char* what, std::string_view message) {
  std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(message.size()), message.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture f;
  if (size < 1) return 0;
  // Only the first caller is entitled to run anything; each of the others breaks one condition:
  // origin, window label or main frame. With six entries, a first byte of 7 picks index 1, the
  // foreign origin.
  static const bridge::Caller callers[] = {{"main", "app://orbela", true},
                                           {"main", "https://evil.example", true},
                                           {"other", "app://orbela", true},
                                           {"main", "app://orbela.evil", true},
                                           {"main", "", true},
                                           {"main", "app://orbela", false}};
  const bridge::Caller& caller = callers[data[0] % std::size(callers)];
  std::string_view message(reinterpret_cast<const char*>(data + 1), size - 1);
  f.ran = false;
  f.opened.clear();
  int replies = 0;
  std::optional<bridge::Result> reply;
  // The callback writes to locals of this call, so the reply has to arrive before handle()
  // returns.
  f.bridge.handle(message, caller, [&](bridge::Result r) {
    ++replies;
    reply = std::move(r);
  });
  // Must precede the dereference below, because with no reply the optional is empty.
  if (replies != 1) finding("not exactly one reply", message);
  (void)bridge::Bridge::encode_reply(*reply);
  if (f.ran && (caller.origin != "app://orbela" || caller.window_label != "main" || !caller.main_frame)) finding("ran for an untrusted caller", message);
  // The patterns are written out here rather than taken from the permission set, so a widened
  // grant shows up as a finding until this list is changed too.
  if (!f.opened.empty()) {
    bool allowed = false;
    for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) {
      allowed = allowed || config::glob_match(pattern, f.opened);
    }
    if (!allowed) finding("opened a URL outside the scope", message);
  }
  return 0;
}
