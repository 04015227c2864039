/*
 * Turns a {"$channel": id} argument into a sender bound to the calling window, then wraps each
 * message with a running index before handing it to the delivery function.
 */
#include "bridge/channel.hpp"

#include <boost/json/object.hpp>

namespace orbela::bridge {

namespace json = boost::json;

std::expected<Channel, BridgeError> Channel::from_argument(const Invocation& inv, std::string_view name, Deliver deliver) {
  const json::value* v = inv.args.if_contains(name);
  const json::object* o = v ? v->if_object() : nullptr;
  if (!o) return fail(ErrorKind::Invalid, "argument \"" + std::string(name) + "\" must be a channel");
  auto id = id_arg(*o, "$channel");
  if (!id) return fail(ErrorKind::Invalid, "argument \"" + std::string(name) + "\" must be a channel");
  return Channel(inv.caller.window_label, *id, std::move(deliver));
}

void Channel::send(const json::value& message) {
  // The index is taken before delivery, so a send made from inside the delivery function gets the
  // next number.
  const json::value framed = json::object{{"index", next_index_++}, {"message", message}};
  deliver_(window_label_, callback_id_, framed);
}

}  // namespace orbela::bridge
