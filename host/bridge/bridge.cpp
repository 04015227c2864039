/*
 * Takes text messages from pages and routes them to registered handlers. A message passes the
 * caller checks first, then parsing, then the permission check, and only then the handler lookup;
 * the first step that fails answers with its own error kind. Handlers are registered beforehand,
 * and only for granted commands. Results are turned into JSON text by a separate function, and two
 * helpers read typed arguments for handlers.
 */
#include "bridge/bridge.hpp"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <algorithm>
#include <stdexcept>

namespace orbela::bridge {

namespace json = boost::json;

std::string_view error_kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::Invalid: return "invalid";
    case ErrorKind::Refused: return "refused";
    case ErrorKind::Unsupported: return "unsupported";
    case ErrorKind::Failed: return "failed";
  }
  return "failed";
}

Bridge::Bridge(config::PermissionSet permissions, std::vector<std::string> trusted_origins)
    : permissions_(std::move(permissions)), trusted_origins_(std::move(trusted_origins)) {}

void Bridge::add_command(std::string command, Handler handler) {
  if (!permissions_.find(command)) throw std::logic_error("implementing an operation that is not granted: " + command);
  // The message leaves out the name because the string may already have been moved from.
  if (!handlers_.emplace(std::move(command), std::move(handler)).second)
    throw std::logic_error("operation implemented twice");
}

// The reply is sent before the wrapper returns. If the handler throws, no reply has been sent yet
// and the exception reaches the catch in handle.
void Bridge::add_sync_command(std::string command, SyncHandler handler) {
  add_command(std::move(command), [h = std::move(handler)](const Invocation& inv, Reply reply) { reply(h(inv)); });
}

bool Bridge::is_trusted_origin(std::string_view origin) const {
  return std::find(trusted_origins_.begin(), trusted_origins_.end(), origin) != trusted_origins_.end();
}

void Bridge::handle(std::string_view message, const Caller& caller, Reply reply) const {
  // Origin and frame are checked before parsing, so a refused caller's text is never read.
  if (!is_trusted_origin(caller.origin))
    return reply(fail(ErrorKind::Refused, "pages from \"" + caller.origin + "\" may not invoke host operations"));
  if (!caller.main_frame)
    return reply(fail(ErrorKind::Refused, "only the window's own page may invoke host operations, not a frame inside it"));

  json::error_code ec;
  json::value parsed = json::parse(message, ec);
  const json::object* root = ec ? nullptr : parsed.if_object();
  const json::value* command = root ? root->if_contains("command") : nullptr;
  if (!command || !command->is_string())
    return reply(fail(ErrorKind::Invalid, "a host message is a JSON object with a text member \"command\""));

  Invocation inv{caller, std::string(command->get_string()), {}};
  // Missing or null arguments leave an empty object, so handlers and the permission check can rely
  // on having one.
  if (const json::value* args = root->if_contains("args"); args && !args->is_null()) {
    if (!args->is_object()) return reply(fail(ErrorKind::Invalid, "the arguments of a host operation are an object"));
    inv.args = args->get_object();
  }

  if (auto allowed = permissions_.check(caller.window_label, inv.command, inv.args); !allowed)
    return reply(fail(ErrorKind::Refused, allowed.error()));

  auto it = handlers_.find(inv.command);
  if (it == handlers_.end())
    return reply(fail(ErrorKind::Unsupported, "operation \"" + inv.command + "\" is not supported by this host"));

  try {
    it->second(inv, reply);
  } catch (const std::exception& e) {
    // Covers only what is thrown while the handler runs, not failures in work it has put off until
    // later.
    reply(fail(ErrorKind::Failed, e.what()));
  }
}

std::string Bridge::encode_reply(const Result& result) {
  json::object out;
  if (result) {
    out["ok"] = true;
    out["value"] = *result;
  } else {
    out["ok"] = false;
    out["error"] = json::object{{"kind", error_kind_name(result.error().kind)}, {"message", result.error().message}};
  }
  return json::serialize(out);
}

std::expected<std::string, BridgeError> string_arg(const json::object& args, std::string_view name) {
  const json::value* v = args.if_contains(name);
  if (!v || !v->is_string()) return fail(ErrorKind::Invalid, "missing text argument \"" + std::string(name) + "\"");
  return std::string(v->get_string());
}

// The parser yields a signed integer for whole numbers that fit one and an unsigned one only above
// that, so both are accepted.
std::expected<std::uint64_t, BridgeError> id_arg(const json::object& args, std::string_view name) {
  const json::value* v = args.if_contains(name);
  if (v && v->is_uint64()) return v->get_uint64();
  if (v && v->is_int64() && v->get_int64() >= 0) return static_cast<std::uint64_t>(v->get_int64());
  if (v && v->is_double()) {
    const double d = v->get_double();
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined. The limit is 2^53 - 1, up to which doubles hold each integer exactly. So 5.0
    // gives 5, while 5.5 is cut to 5, differs from the original and is rejected.
    if (d >= 0 && d <= 9007199254740991.0 && d == static_cast<double>(static_cast<std::uint64_t>(d)))
      return static_cast<std::uint64_t>(d);
  }
  return fail(ErrorKind::Invalid, "missing id argument \"" + std::string(name) + "\"");
}

}  // namespace orbela::bridge
