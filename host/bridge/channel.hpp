#pragma once
// A streaming channel: the page creates it and passes it as an argument ({"$channel": <callback id>});
// the host sends messages numbered from 0 so the page can hand them on in order.

#include <boost/json/value.hpp>

#include <cstdint>
#include <expected>
#include <string>

#include "bridge/bridge.hpp"
#include "bridge/delivery.hpp"

namespace orbela::bridge {

class Channel {
 public:
  Channel(std::string window_label, std::uint64_t callback_id, Deliver deliver)
      : window_label_(std::move(window_label)), callback_id_(callback_id), deliver_(std::move(deliver)) {}

  // The channel an argument stands for, in the calling page's window.
  static std::expected<Channel, BridgeError> from_argument(const Invocation& inv, std::string_view name, Deliver deliver);

  // Delivers {"index": n, "message": message} and advances n.
  void send(const boost::json::value& message);

  std::uint64_t id() const { return callback_id_; }
  std::uint64_t next_index() const { return next_index_; }

 private:
  std::string window_label_;
  std::uint64_t callback_id_;
  Deliver deliver_;
  std::uint64_t next_index_ = 0;
};

}  // namespace orbela::bridge
