/*
 * Keeps one sorted set of (window, event, callback) registrations and sends each emitted event to
 * the entries that match. Pages reach it through four bridge commands, which check their arguments
 * and then call the same methods the host can call directly. Both emit forms end in
 * deliver_matching, which builds one message per listener and passes it to the delivery function.
 */
#include "bridge/event_hub.hpp"

#include <boost/json/object.hpp>

#include <vector>

namespace orbela::bridge {

namespace json = boost::json;

bool EventHub::is_valid_event_name(std::string_view name) {
  if (name.empty() || name.size() > 256) return false;
  // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == ':' || c == '_' || c == '.'))
      return false;
  return true;
}

void EventHub::listen(std::string_view window_label, std::string_view event, std::uint64_t callback) {
  // A set ignores an equal key, so registering the same callback twice still delivers once.
  listeners_.emplace(std::string(window_label), std::string(event), callback);
}

void EventHub::unlisten(std::string_view window_label, std::string_view event, std::uint64_t callback) {
  listeners_.erase(Key{std::string(window_label), std::string(event), callback});
}

void EventHub::forget_window(std::string_view window_label) {
  std::erase_if(listeners_, [&](const Key& k) { return std::get<0>(k) == window_label; });
}

void EventHub::deliver_matching(std::string_view target, std::string_view event, const json::value& payload) {
  // Copy first: a delivery may add or remove listeners.
  std::vector<Key> matching;
  for (const Key& k : listeners_)
    if (std::get<1>(k) == event && (target.empty() || std::get<0>(k) == target)) matching.push_back(k);
  // The round is fixed by the copy: a listener removed during it still gets this message, and one
  // added during it does not. Order follows the key, by window label and then callback number, not
  // by time of registration.
  for (const Key& k : matching) {
    const json::value message = json::object{{"event", event}, {"id", std::get<2>(k)}, {"payload", payload}};
    deliver_(std::get<0>(k), std::get<2>(k), message);
  }
}

void EventHub::emit(std::string_view event, const json::value& payload) { deliver_matching({}, event, payload); }

void EventHub::emit_to(std::string_view target, std::string_view event, const json::value& payload) {
  // An empty target means every window to deliver_matching, so without this return a targeted emit
  // would become a broadcast.
  if (target.empty()) return;
  deliver_matching(target, event, payload);
}

// The handlers hold a raw pointer to this hub, so it must stay alive and in place for as long as
// the bridge can call them.
void EventHub::register_commands(Bridge& bridge) {
  auto event_name = [](const json::object& args) -> std::expected<std::string, BridgeError> {
    auto name = string_arg(args, "event");
    // A failed lookup skips this check and is returned unchanged, keeping its own error.
    if (name && !is_valid_event_name(*name))
      return fail(ErrorKind::Invalid, "invalid event name \"" + *name + "\"");
    return name;
  };
  // A missing payload is sent as null, so listeners find the "payload" key in every message.
  auto payload_of = [](const json::object& args) {
    const json::value* p = args.if_contains("payload");
    return p ? *p : json::value(nullptr);
  };

  bridge.add_sync_command("event.listen", [this, event_name](const Invocation& inv) -> Result {
    auto name = event_name(inv.args);
    if (!name) return std::unexpected(name.error());
    auto handler = id_arg(inv.args, "handler");
    if (!handler) return std::unexpected(handler.error());
    // The window comes from the caller and not from the arguments, so a page registers callbacks
    // only under its own label.
    listen(inv.caller.window_label, *name, *handler);
    return *handler;
  });
  bridge.add_sync_command("event.unlisten", [this, event_name](const Invocation& inv) -> Result {
    auto name = event_name(inv.args);
    if (!name) return std::unexpected(name.error());
    auto handler = id_arg(inv.args, "handler");
    if (!handler) return std::unexpected(handler.error());
    unlisten(inv.caller.window_label, *name, *handler);
    return nullptr;
  });
  bridge.add_sync_command("event.emit", [this, event_name, payload_of](const Invocation& inv) -> Result {
    auto name = event_name(inv.args);
    if (!name) return std::unexpected(name.error());
    emit(*name, payload_of(inv.args));
    return nullptr;
  });
  bridge.add_sync_command("event.emitTo", [this, event_name, payload_of](const Invocation& inv) -> Result {
    auto name = event_name(inv.args);
    if (!name) return std::unexpected(name.error());
    auto target = string_arg(inv.args, "target");
    if (!target) return std::unexpected(target.error());
    emit_to(*target, *name, payload_of(inv.args));
    return nullptr;
  });
}

}  // namespace orbela::bridge
