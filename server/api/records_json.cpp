/*
 * Turns domain, store and auth records into the JSON objects the API answers with. The small value
 * writers at the top settle how absent values, numbers, dates and times look, and the record
 * writers are built from them, nesting one another through list: a task holds its bindings and
 * repeats, a role its projects. An absent value is written as null and its key is kept, so a
 * record has the same keys whatever its content. The functions keep no state, and the key names
 * here are what clients read.
 */
#include "api/records_json.hpp"

#include <boost/json/parse.hpp>

#include <cmath>

namespace orbela::api::json_out {

namespace json = boost::json;

// Both arms are spelled as json::value because the conditional operator needs a common type for
// text and null.
json::value nullable(const std::optional<std::string>& v) { return v ? json::value(*v) : json::value(nullptr); }
json::value nullable(const std::optional<int>& v) { return v ? json::value(*v) : json::value(nullptr); }

// Writes 3.0 as 3 and 2.5 as 2.5. The bound of 9.0e15 lies just under 2^53 (about 9.007e15), below
// which a double holds every whole number exactly, and it also keeps the cast within int64 range.
// So 1e16 stays a double, as do NaN and the infinities, which must not reach the cast.
json::value number(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) return json::value(static_cast<std::int64_t>(v));
  return json::value(v);
}

json::array strings(const std::vector<std::string>& values) {
  return list(values, [](const std::string& s) { return json::value(s); });
}

namespace {

// Dates go out as their key text, the same form that binding uses for its required date.
json::value date_key(const std::optional<domain::Date>& d) { return d ? json::value(d->key()) : json::value(nullptr); }
// The stored time is an int; it is formatted here so that clients see a time key and not the raw
// number.
json::value time_key(const std::optional<int>& t) {
  return t ? json::value(domain::formatTimeKey(*t)) : json::value(nullptr);
}

}  // namespace

// A binding without a time still has its date, and time is then null.
json::object binding(const domain::CalendarBinding& b) {
  return json::object{
      {"id", b.id},
      {"date", b.date.key()},
      {"time", time_key(b.time)},
      {"durationMinutes", b.durationMinutes},
      {"reminderMinutes", nullable(b.reminderMinutes)},
      {"completed", b.completed},
      {"repeatId", nullable(b.repeatId)},
      {"occurrenceDate", date_key(b.occurrenceDate)},
      {"isVirtual", b.isVirtual},
  };
}

// kind is sent as the enum's number, so renumbering the enum's values would change what clients
// receive.
json::object repeat(const domain::BindingRepeat& r) {
  return json::object{
      {"id", r.id},
      {"kind", static_cast<int>(r.kind)},
      {"days", r.days},
      {"dayOfMonth", nullable(r.dayOfMonth)},
      {"timeOfDay", time_key(r.timeOfDay)},
      {"durationMinutes", r.durationMinutes},
      {"reminderMinutes", nullable(r.reminderMinutes)},
      {"untilDate", date_key(r.untilDate)},
      {"showMissed", r.showMissed},
      {"showInPlan", r.showInPlan},
  };
}

// The roles are copied first because normalizeRoles changes both in place and t is const. With
// roleIds empty and lifeRoleId "a", the answer has roleIds ["a"]; with roleIds ["a", "b"] and no
// lifeRoleId, it has lifeRoleId "a". The stored task is not changed by this.
json::object task(const domain::Task& t, bool done, std::span<const domain::CalendarBinding> bindings) {
  auto role_ids = t.roleIds;
  auto life_role_id = t.lifeRoleId;
  domain::normalizeRoles(role_ids, life_role_id);
  json::array calendar;
  calendar.reserve(bindings.size());
  for (const auto& b : bindings) calendar.push_back(binding(b));
  return json::object{
      {"id", t.id},
      {"text", t.text},
      {"description", nullable(t.description)},
      {"done", done},
      {"closedAt", nullable(t.closedAt)},
      {"createdAt", t.createdAt},
      {"startAt", t.startAt},
      {"deadlineAt", nullable(t.deadlineAt)},
      {"flags", t.flags},
      {"priority", t.priority},
      {"targetCount", t.targetCount},
      {"roleIds", strings(role_ids)},
      {"lifeRoleId", nullable(life_role_id)},
      {"projectId", nullable(t.projectId)},
      {"tagIds", strings(t.tagIds)},
      {"calendarBindings", std::move(calendar)},
      {"bindingRepeats", list(t.repeats, repeat)},
  };
}

// done and the bindings come from the list entry, not from the task, so one task can appear
// differently in different lists. The task pointer is followed unchecked and must not be null.
json::array listed_tasks(const std::vector<domain::ListedTask>& listed) {
  return list(listed, [](const domain::ListedTask& l) { return task(*l.task, l.done, l.bindings); });
}

// sortOrder goes through number, so a place between two neighbours, such as 1.5, keeps its
// fraction while 2.0 is sent as 2.
json::object project(const store::Project& p) {
  return json::object{{"id", p.id},
                      {"name", p.name},
                      {"description", nullable(p.description)},
                      {"roleIds", strings(p.role_ids)},
                      {"isPaused", p.is_paused},
                      {"startedAt", p.started_at},
                      {"completedAt", nullable(p.completed_at)},
                      {"sortOrder", number(p.sort_order)}};
}

// A role carries the summaries of its live projects: a project without its description.
json::object role(const store::Role& r) {
  // Repeats the fields of project() by hand, so a field added there doesn't appear in a role's
  // summaries until it is added here too.
  auto summary = [](const store::Project& p) {
    return json::object{{"id", p.id},
                        {"name", p.name},
                        {"roleIds", strings(p.role_ids)},
                        {"isPaused", p.is_paused},
                        {"startedAt", p.started_at},
                        {"completedAt", nullable(p.completed_at)},
                        {"sortOrder", number(p.sort_order)}};
  };
  return json::object{{"id", r.id},
                      {"name", r.name},
                      {"iconName", r.icon_name},
                      {"color", r.color},
                      {"description", nullable(r.description)},
                      {"projects", list(r.projects, summary)}};
}

json::object tag(const store::Tag& t) {
  return json::object{
      {"id", t.id}, {"name", t.name}, {"kind", t.kind}, {"taskCount", t.task_count}, {"noteCount", t.note_count}};
}

// The id, title, stage and createdAt are sent as stored; the other seven fields are null when
// unset.
json::object ambition(const store::Ambition& a) {
  return json::object{{"id", a.id},
                      {"title", a.title},
                      {"description", nullable(a.description)},
                      {"stage", a.stage},
                      {"deadline", nullable(a.deadline)},
                      {"outcome", nullable(a.outcome)},
                      {"obstacle", nullable(a.obstacle)},
                      {"plan", nullable(a.plan)},
                      {"lifeRoleId", nullable(a.life_role_id)},
                      {"createdAt", a.created_at},
                      {"completedAt", nullable(a.completed_at)}};
}

// The role ratings are stored as the JSON text that was sent; a text that no longer reads is an empty list.
json::object review(const store::Review& r) {
  // The error_code form of parse reports bad text through ec and doesn't throw, so one unreadable
  // review can't fail a whole list of them.
  boost::system::error_code ec;
  auto ratings = json::parse(r.role_ratings, ec);
  // Text that parses but isn't an array, such as {"a": 1}, is replaced as well, so clients can
  // rely on roleRatings being a list.
  if (ec || !ratings.is_array()) ratings = json::array();
  return json::object{{"weekKey", r.week_key}, {"text", r.text}, {"roleRatings", std::move(ratings)}};
}

// Tags are given by id alone; their names come with the tag records.
json::object note(const store::Note& n) {
  return json::object{{"id", n.id},
                      {"text", n.text},
                      {"lifeRoleId", nullable(n.life_role_id)},
                      {"projectId", nullable(n.project_id)},
                      {"sortOrder", number(n.sort_order)},
                      {"createdAt", n.created_at},
                      {"updatedAt", n.updated_at},
                      {"tagIds", strings(n.tag_ids)}};
}

// year is null when none is stored, while month and day are always sent. As in repeat, kind is the
// enum's number.
json::object anniversary(const domain::Anniversary& a) {
  // A reminder's id is optional, so clients must be ready for null here, unlike the id of the
  // anniversary itself.
  auto reminder = [](const domain::ReminderTask& t) {
    return json::object{{"id", nullable(t.id)},
                        {"leadDays", t.leadDays},
                        {"text", t.text},
                        {"priority", t.priority},
                        {"sortOrder", number(t.sortOrder)}};
  };
  return json::object{{"id", a.id},
                      {"title", a.title},
                      {"month", a.month},
                      {"day", a.day},
                      {"year", nullable(a.year)},
                      {"kind", static_cast<int>(a.kind)},
                      {"note", nullable(a.note)},
                      {"sortOrder", number(a.sortOrder)},
                      {"lifeRoleId", nullable(a.lifeRoleId)},
                      {"tasks", list(a.tasks, reminder)},
                      {"hiddenYears", list(a.hiddenYears, [](int y) { return json::value(y); })}};
}

json::object trash_item(const store::TrashItem& item) {
  return json::object{{"kind", item.kind}, {"id", item.id}, {"title", item.title}, {"deletedAt", item.deleted_at}};
}

// The key is shown by its prefix; this record doesn't carry the full key.
json::object api_key(const store::ApiKey& k) {
  return json::object{{"id", k.id},
                      {"name", k.name},
                      {"prefix", k.prefix},
                      {"createdAt", k.created_at},
                      {"lastUsedAt", nullable(k.last_used_at)},
                      {"expiresAt", nullable(k.expires_at)}};
}

// Lists the new records by id alone, so a client that wants their content has to read them
// separately.
json::object onboarding_done(const store::OnboardingDone& d) {
  return json::object{{"onboardedAt", d.onboarded_at},
                      {"roleIds", strings(d.role_ids)},
                      {"taskIds", strings(d.task_ids)},
                      {"tagIds", strings(d.tag_ids)},
                      {"ambitionIds", strings(d.ambition_ids)}};
}

// onboardedAt is null until onboarding is done, which lets a client tell a first start from a
// later one.
json::object account(const store::Account& a) {
  return json::object{{"username", a.username}, {"onboardedAt", nullable(a.onboarded_at)}};
}

// The account's two fields are laid flat beside the tokens, under the same names as in account(),
// so a change to one belongs in the other.
json::object session(const auth::Session& s) {
  return json::object{{"token", s.token},
                      {"refreshToken", s.refresh_token},
                      {"username", s.account.username},
                      {"onboardedAt", nullable(s.account.onboarded_at)}};
}

}  // namespace orbela::api::json_out
