/*
 * Turns tasks, bindings and repeat rules into JSON objects. task_json is the outer step and nests
 * the results of binding_json and repeat_json as arrays. An empty optional is written as null
 * instead of being dropped, so the set of keys is the same for every record of a kind.
 */
#include "api/tasks_json.hpp"

#include <boost/json/value.hpp>

namespace orbela::api {

namespace json = boost::json;

namespace {

// Both branches are spelled as json::value because the conditional operator needs one common type.
json::value opt(const std::optional<std::string>& v) { return v ? json::value(*v) : json::value(nullptr); }
json::value opt(const std::optional<int>& v) { return v ? json::value(*v) : json::value(nullptr); }
json::value opt_date(const std::optional<domain::Date>& d) { return d ? json::value(d->key()) : json::value(nullptr); }
// Formatted by formatTimeKey, so clients get a text and not the stored number.
json::value opt_time(const std::optional<int>& t) {
  return t ? json::value(domain::formatTimeKey(*t)) : json::value(nullptr);
}

// An empty list gives [], never null.
json::array strings(const std::vector<std::string>& ids) {
  json::array out;
  out.reserve(ids.size());
  for (const auto& id : ids) out.emplace_back(id);
  return out;
}

}  // namespace

json::object binding_json(const domain::CalendarBinding& b) {
  return json::object{
      {"id", b.id},
      {"date", b.date.key()},
      {"time", opt_time(b.time)},
      {"durationMinutes", b.durationMinutes},
      {"reminderMinutes", opt(b.reminderMinutes)},
      {"completed", b.completed},
      {"repeatId", opt(b.repeatId)},
      {"occurrenceDate", opt_date(b.occurrenceDate)},
      {"isVirtual", b.isVirtual},
  };
}

// The kind goes out as the enum's number, so renumbering domain's enum would change what clients
// read.
json::object repeat_json(const domain::BindingRepeat& r) {
  return json::object{
      {"id", r.id},
      {"kind", static_cast<int>(r.kind)},
      {"days", r.days},
      {"dayOfMonth", opt(r.dayOfMonth)},
      {"timeOfDay", opt_time(r.timeOfDay)},
      {"durationMinutes", r.durationMinutes},
      {"reminderMinutes", opt(r.reminderMinutes)},
      {"untilDate", opt_date(r.untilDate)},
      {"showMissed", r.showMissed},
      {"showInPlan", r.showInPlan},
  };
}

// Bindings come from the caller while the rules come from the task itself, so calendarBindings may
// hold fewer or other bindings than the task stores.
json::object task_json(const domain::Task& t, bool done, std::span<const domain::CalendarBinding> bindings) {
  // Copies, because normalizeRoles changes its arguments and the task is const. The object below
  // must use these copies for both role fields, or the two could disagree.
  auto role_ids = t.roleIds;
  auto life_role_id = t.lifeRoleId;
  domain::normalizeRoles(role_ids, life_role_id);
  json::array calendar;
  calendar.reserve(bindings.size());
  for (const auto& b : bindings) calendar.push_back(binding_json(b));
  json::array rules;
  for (const auto& r : t.repeats) rules.push_back(repeat_json(r));
  return json::object{
      {"id", t.id},
      {"text", t.text},
      {"description", opt(t.description)},
      {"done", done},
      {"closedAt", opt(t.closedAt)},
      {"createdAt", t.createdAt},
      {"startAt", t.startAt},
      {"deadlineAt", opt(t.deadlineAt)},
      {"flags", t.flags},
      {"priority", t.priority},
      {"targetCount", t.targetCount},
      {"roleIds", strings(role_ids)},
      {"lifeRoleId", opt(life_role_id)},
      {"projectId", opt(t.projectId)},
      {"tagIds", strings(t.tagIds)},
      {"calendarBindings", std::move(calendar)},
      {"bindingRepeats", std::move(rules)},
  };
}

}  // namespace orbela::api
