#pragma once
// The event channel between the host and its pages: pages listen by name, anyone may emit.

#include <boost/json/value.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "bridge/bridge.hpp"
#include "bridge/delivery.hpp"

namespace orbela::bridge {

class EventHub {
 public:
  explicit EventHub(Deliver deliver) : deliver_(std::move(deliver)) {}

  void listen(std::string_view window_label, std::string_view event, std::uint64_t callback);
  void unlisten(std::string_view window_label, std::string_view event, std::uint64_t callback);
  // Every listener of `event`, in every window. Each receives {"event", "id", "payload"}.
  void emit(std::string_view event, const boost::json::value& payload);
  // Only the listeners in the window labelled `target`.
  void emit_to(std::string_view target, std::string_view event, const boost::json::value& payload);
  // A window's page went away (reload, navigation): its callbacks no longer exist.
  void forget_window(std::string_view window_label);

  std::size_t listener_count() const { return listeners_.size(); }

  // event.listen {event, handler}, event.unlisten {event, handler}, event.emit {event, payload},
  // event.emitTo {target, event, payload}.
  void register_commands(Bridge& bridge);

  static bool is_valid_event_name(std::string_view name);

 private:
  using Key = std::tuple<std::string, std::string, std::uint64_t>;  // window, event, callback
  void deliver_matching(std::string_view target, std::string_view event, const boost::json::value& payload);

  Deliver deliver_;
  std::set<Key, std::less<>> listeners_;
};

}  // namespace orbela::bridge
