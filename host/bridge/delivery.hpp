#pragma once

#include <boost/json/value.hpp>

#include <cstdint>
#include <functional>
#include <string_view>

namespace orbela::bridge {

// Hands a JSON payload to the page callback `callback_id` registered in the window `window_label`.
using Deliver = std::function<void(std::string_view window_label, std::uint64_t callback_id, const boost::json::value& payload)>;

}  // namespace orbela::bridge
