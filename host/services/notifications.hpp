#pragma once

#include <boost/json/object.hpp>

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "services/host_service.hpp"

namespace orbela::services {

inline constexpr std::string_view kNotificationClickedEvent = "notification:clicked";

// Limits, in characters (Unicode code points).
inline constexpr std::size_t kMaxNotificationIdLength = 64;
inline constexpr std::size_t kMaxNotificationTitleLength = 200;
inline constexpr std::size_t kMaxNotificationBodyLength = 2000;

struct NotificationRequest {
  std::string id;
  std::string title;
  std::string body;
  std::optional<std::string> task_id;
};

// Checks the arguments of notification.show {id, title, body, taskId?}: the id and the task id are short tokens
// (letters, digits, "-", "_", ".", ":"); the title is one line, not empty; the body may hold line breaks but no
// other control character; each within its length.
std::expected<NotificationRequest, bridge::BridgeError> parse_notification(const boost::json::object& args);
// The `id` argument of notification.withdraw, checked as above.
std::expected<std::string, bridge::BridgeError> parse_notification_id(const boost::json::object& args);

// Desktop notifications from the page: notification.show and notification.withdraw. Activating a shown one brings
// the main window to the front and emits "notification:clicked" {id, taskId} on the event channel.
class Notifications final : public HostService {
 public:
  std::string_view name() const override { return "notification"; }
  void attach(ServiceContext& context) override;

 private:
  void clicked(const std::string& id);

  HostPlatform* platform_ = nullptr;
  bridge::EventHub* events_ = nullptr;
  std::string main_window_;
  std::map<std::string, std::optional<std::string>, std::less<>> shown_;  // id → task id
};

}  // namespace orbela::services
