/*
 * Lets the page show and withdraw desktop notifications, and reports clicks on them. Arguments are
 * checked first, then the platform is asked whether it can notify at all, and only then is it
 * called. Each notification that was shown leaves its id and optional task id in shown_; a
 * withdrawal or a click takes the entry out, and a click without an entry emits no event. The
 * command handlers and the click callback hold a pointer to the service, so it must outlive them.
 */
#include "services/notifications.hpp"

#include <boost/json/value.hpp>

namespace orbela::services {

namespace json = boost::json;

namespace {

// Every argument error has this kind, which lets the page tell a bad request from a missing
// notification service (Unsupported) or a platform error (Failed).
bridge::BridgeError invalid(std::string message) { return {bridge::ErrorKind::Invalid, std::move(message)}; }

// Code points in valid UTF-8 text (the JSON parser has already refused invalid UTF-8).
std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are skipped. "é" is C3 A9: C3 counts, A9
  // does not, so the result is 1.
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// C0 controls, DEL and the C1 controls U+0080 to U+009F; a line feed only where `line_breaks` allows it.
bool has_control_character(std::string_view s, bool line_breaks) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // below 0x20; the cast prevents that.
    const auto c = static_cast<unsigned char>(s[i]);
    // Has to come before the next test, because a line feed (0x0A) is itself below 0x20.
    if (c == '\n' && line_breaks) continue;
    if (c < 0x20 || c == 0x7F) return true;
    // The C1 controls are encoded as C2 80 to C2 9F. So C2 85 is refused, while C2 A0, the
    // no-break space, passes.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) <= 0x9F) return true;
  }
  return false;
}

// Size in bytes is enough for the length here, since every character that can pass is a single
// byte. Dots are allowed but slashes are not, so "../a" fails.
bool is_token(std::string_view s) {
  if (s.empty() || s.size() > kMaxNotificationIdLength) return false;
  for (const char c : s) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

std::expected<std::string, bridge::BridgeError> token_arg(const json::object& args, std::string_view name) {
  const json::value* v = args.if_contains(name);
  // A missing argument, a null and a value of another type all end up as a null pointer here and
  // share one error message.
  const json::string* s = v ? v->if_string() : nullptr;
  if (!s) return std::unexpected(invalid("missing text argument \"" + std::string(name) + "\""));
  if (!is_token(*s))
    return std::unexpected(invalid("\"" + std::string(name) + "\" must be 1 to " +
                                   std::to_string(kMaxNotificationIdLength) +
                                   " letters, digits, \"-\", \"_\", \".\" or \":\""));
  return std::string(*s);
}

std::expected<std::string, bridge::BridgeError> text_arg(const json::object& args, std::string_view name,
                                                         std::size_t max, bool line_breaks, bool may_be_empty) {
  const json::value* v = args.if_contains(name);
  const json::string* s = v ? v->if_string() : nullptr;
  if (!s) return std::unexpected(invalid("missing text argument \"" + std::string(name) + "\""));
  const std::string_view text(s->data(), s->size());
  // Text made up of spaces, tabs and line feeds counts as empty, so a title of two spaces is
  // refused.
  if (!may_be_empty && text.find_first_not_of(" \t\n") == std::string_view::npos)
    return std::unexpected(invalid("\"" + std::string(name) + "\" may not be empty"));
  // The limit is in code points, not bytes: a title of 200 "é" takes 400 bytes and still fits.
  if (characters(text) > max)
    return std::unexpected(
        invalid("\"" + std::string(name) + "\" is longer than " + std::to_string(max) + " characters"));
  if (has_control_character(text, line_breaks))
    return std::unexpected(invalid("\"" + std::string(name) + "\" may not contain control characters"));
  return std::string(text);
}

}  // namespace

std::expected<std::string, bridge::BridgeError> parse_notification_id(const json::object& args) {
  return token_arg(args, "id");
}

// Stops at the first argument that fails, in the order id, title, body, task id, so the page gets
// one error at a time.
std::expected<NotificationRequest, bridge::BridgeError> parse_notification(const json::object& args) {
  NotificationRequest request;
  auto id = token_arg(args, "id");
  if (!id) return std::unexpected(id.error());
  request.id = std::move(*id);
  auto title = text_arg(args, "title", kMaxNotificationTitleLength, false, false);
  if (!title) return std::unexpected(title.error());
  request.title = std::move(*title);
  auto body = text_arg(args, "body", kMaxNotificationBodyLength, true, true);
  if (!body) return std::unexpected(body.error());
  request.body = std::move(*body);
  // An absent task id and a null one both mean "no task". Anything else must be a valid token, so
  // an empty string is an error.
  if (const json::value* task = args.if_contains("taskId"); task && !task->is_null()) {
    auto task_id = token_arg(args, "taskId");
    if (!task_id) return std::unexpected(task_id.error());
    request.task_id = std::move(*task_id);
  }
  return request;
}

void Notifications::attach(ServiceContext& ctx) {
  platform_ = &ctx.platform;
  events_ = &ctx.events;
  main_window_ = ctx.config.main_window.label;

  auto unsupported = [](std::string_view command, const std::string& why) {
    return bridge::fail(bridge::ErrorKind::Unsupported,
                        "operation \"" + std::string(command) + "\" is not available: " + why);
  };

  // The helper is captured by value because the handler runs after attach() has returned and its
  // locals are gone.
  ctx.bridge.add_sync_command("notification.show", [this, unsupported](const bridge::Invocation& inv) -> bridge::Result {
    auto request = parse_notification(inv.args);
    if (!request) return std::unexpected(request.error());
    if (!platform_->can_notify()) return unsupported(inv.command, "this system has no notification service");
    auto shown = platform_->show_notification({request->id, request->title, request->body},
                                              [this](const std::string& id) { clicked(id); });
    if (!shown) return bridge::fail(bridge::ErrorKind::Failed, "the notification was not shown: " + shown.error());
    // Recorded only once the platform has accepted the notification. Showing the same id again
    // replaces the task id kept for it.
    shown_[request->id] = request->task_id;
    return nullptr;
  });

  ctx.bridge.add_sync_command("notification.withdraw",
                              [this, unsupported](const bridge::Invocation& inv) -> bridge::Result {
                                auto id = parse_notification_id(inv.args);
                                if (!id) return std::unexpected(id.error());
                                if (!platform_->can_notify())
                                  return unsupported(inv.command, "this system has no notification service");
                                // If the platform fails, the entry stays in shown_, so a later
                                // click on the notification is still reported.
                                if (auto done = platform_->withdraw_notification(*id); !done)
                                  return bridge::fail(bridge::ErrorKind::Failed,
                                                      "the notification was not withdrawn: " + done.error());
                                shown_.erase(*id);
                                return nullptr;
                              });
}

void Notifications::clicked(const std::string& id) {
  (void)platform_->focus_window(main_window_);
  // Only notifications this page showed are reported, each once: activating one takes it away.
  const auto it = shown_.find(id);
  if (it == shown_.end()) return;
  // The task id must be taken out before the erase, which ends the life of the entry that the
  // iterator points to.
  json::value task = it->second ? json::value(*it->second) : json::value(nullptr);
  shown_.erase(it);
  events_->emit(kNotificationClickedEvent, json::object{{"id", id}, {"taskId", std::move(task)}});
}

}  // namespace orbela::services
