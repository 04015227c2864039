#include "dav/ical/ical.hpp"

namespace orbela::ical {

namespace {
Error not_yet() { return Error{ErrorKind::unsupported_data, "Reading iCalendar is not available yet."}; }
}  // namespace

std::string uid_of(ObjectKind kind, std::string_view id) {
  const char* prefix = kind == ObjectKind::binding ? "b-" : kind == ObjectKind::repeat ? "r-" : "t-";
  return std::string(prefix) + std::string(id) + "@orbela";
}

std::optional<ObjectRef> parse_uid(std::string_view) { return std::nullopt; }
std::string write_binding_object(const domain::Task&, const domain::CalendarBinding&, const WriteContext&) { return {}; }
std::string write_repeat_object(const domain::Task&, const domain::BindingRepeat&, const WriteContext&) { return {}; }
std::string write_todo_object(const domain::Task&, const WriteContext&) { return {}; }
std::vector<EventSource> event_sources(const domain::Task&) { return {}; }
std::string write_feed(const FeedInfo&, const std::vector<domain::Task>&, const WriteContext&) { return {}; }
Result<EventObject> read_event_object(std::string_view, const ReadOptions&) { return std::unexpected(not_yet()); }
Result<TodoObject> read_todo_object(std::string_view, const ReadOptions&) { return std::unexpected(not_yet()); }
Result<CalendarFile> read_calendar_file(std::string_view, domain::Date, const ReadOptions&) {
  return std::unexpected(not_yet());
}

}  // namespace orbela::ical
