// Routes of tasks, their calendar bindings and repeat rules, the week and role lists, reminder tasks of dates.
#include <boost/json.hpp>

#include <charconv>
#include <ctime>

#include "api/app.hpp"
#include "api/common.hpp"
#include "api/routes.hpp"
#include "api/tasks_json.hpp"
#include "domain/lists.hpp"
#include "domain/repeat.hpp"
#include "store/tasks.hpp"

namespace orbela::api {

namespace {

namespace json = boost::json;
using http::Status;

// ---- Reading requests. ----

[[noreturn]] void refuse(const domain::DomainError& e) {
  std::string message = e.field + " " + e.message;
  if (!message.empty() && message.back() != '.') message += '.';
  throw http::Error(Status::bad_request, message);
}

template <typename T>
T check(domain::Result<T> r) {
  if (!r) refuse(r.error());
  if constexpr (!std::is_void_v<T>) return std::move(*r);
}

// Store errors: a missing record is 404 saying what is missing ("No such task."); a body field naming no live
// record is 400 saying which ("roleIds[1]: no such role."); the rest as usual.
template <typename T>
T stored(store::Result<T> r) {
  if (!r && r.error().kind == store::StoreError::Kind::not_found) throw http::Error(Status::not_found, r.error().message);
  return unwrap(std::move(r));
}

// A record id in the path: a positive decimal number without leading zeros, or the record does not exist.
std::int64_t path_id(const http::RequestContext& ctx, std::string_view name, std::string_view what) {
  const std::string& text = ctx.param(name);
  std::int64_t id = 0;
  const char* end = text.data() + text.size();
  const bool plain = !text.empty() && text.size() <= 18 && text.front() >= '1' && text.front() <= '9';
  if (!plain || std::from_chars(text.data(), end, id).ptr != end) {
    throw http::Error(Status::not_found, "No such " + std::string(what) + ".");
  }
  return id;
}

domain::Date week_monday(const http::RequestContext& ctx) { return check(domain::parseWeekKey(ctx.param("weekKey"))); }

domain::Date today(const http::RequestContext& ctx) {
  return check(domain::requireDateKey(ctx.client_date, "X-Client-Date"));
}

std::int64_t now_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }
std::string now_stamp() { return domain::utcTimestamp(now_seconds()); }

// An id sent in a body: a string (a number is taken as its decimal text).
std::string id_value(const json::value& v, const std::string& field) {
  if (v.is_string()) return std::string(v.as_string());
  if (v.is_int64()) return std::to_string(v.as_int64());
  if (v.is_uint64()) return std::to_string(v.as_uint64());
  throw http::Error(Status::bad_request, field + " must be an id.");
}

std::optional<std::string> optional_id(const http::JsonBody& body, std::string_view field) {
  auto* v = body.object().if_contains(field);
  if (!v || v->is_null()) return std::nullopt;
  return id_value(*v, std::string(field));
}

// An array of ids; absent or null reads as empty.
std::vector<std::string> id_list(const http::JsonBody& body, std::string_view field) {
  auto* v = body.object().if_contains(field);
  if (!v || v->is_null()) return {};
  if (!v->is_array()) throw http::Error(Status::bad_request, std::string(field) + " must be an array.");
  std::vector<std::string> out;
  const auto& a = v->as_array();
  for (std::size_t i = 0; i < a.size(); ++i) out.push_back(id_value(a[i], std::string(field) + "[" + std::to_string(i) + "]"));
  return out;
}

// ---- Answers. ----

http::Response json_answer(Status status, json::value body) { return http::json_response(status, body); }

json::array listed_json(const std::vector<domain::ListedTask>& listed) {
  json::array out;
  out.reserve(listed.size());
  for (const auto& l : listed) out.push_back(task_json(*l.task, l.done, l.bindings));
  return out;
}

// A single task as answered by create and update: its visible stored bindings.
json::object one_task_json(const domain::Task& t, domain::Date today) {
  auto bindings = domain::visibleBindings(t);
  return task_json(t, domain::isDone(t, today), bindings);
}

// ---- Handlers. ----

http::Response week_list(store::TaskRepository& tasks, http::RequestContext& ctx, store::WeekList which) {
  const auto monday = week_monday(ctx);
  const auto day = today(ctx);
  stored(tasks.ensure_reminder_tasks(ctx.user_id, ctx.client_date));
  auto candidates = stored(tasks.week_candidates(ctx.user_id, monday, which));
  auto listed = which == store::WeekList::calendar ? domain::weekCalendar(candidates, monday, day)
                                                   : domain::weekTasks(candidates, monday, day);
  return json_answer(Status::ok, listed_json(listed));
}

http::Response role_list(store::TaskRepository& tasks, http::RequestContext& ctx, std::optional<std::int64_t> role) {
  const auto kind = check(domain::parseRoleListQuery(ctx.query("closed"), ctx.query("tab")));
  const auto day = today(ctx);
  stored(tasks.ensure_reminder_tasks(ctx.user_id, ctx.client_date));
  auto candidates = stored(tasks.role_candidates(ctx.user_id, role, kind, day));
  const std::optional<std::string> role_text = role ? std::optional(std::to_string(*role)) : std::nullopt;
  auto list = domain::roleList(candidates.tasks, role_text ? std::optional<std::string_view>(*role_text) : std::nullopt,
                               kind, day, candidates.paused_project_ids);
  return json_answer(Status::ok, json::object{{"goals", listed_json(list.goals)}, {"closedCount", candidates.closed_count}});
}

http::Response create_task(store::TaskRepository& tasks, http::RequestContext& ctx) {
  const auto monday = week_monday(ctx);
  const auto day = today(ctx);
  auto body = ctx.body();
  domain::NewTaskRequest req;
  req.text = body.string("text");
  req.roleIds = id_list(body, "roleIds");
  req.lifeRoleId = optional_id(body, "lifeRoleId");
  req.projectId = optional_id(body, "projectId");
  req.priority = body.optional_integer("priority");
  const auto now = now_seconds();
  auto plan = check(domain::planNewTask(req, monday, day, domain::utcSecondOfDay(now)));
  auto created = stored(tasks.create_task(ctx.user_id, plan));
  return json_answer(Status::created, one_task_json(created, day));
}

// The full editable set. A field left out keeps its stored value, so that nothing is lost to a client that
// sends less; a field sent as null is null (or, for lists, empty).
http::Response update_task(store::TaskRepository& tasks, http::RequestContext& ctx) {
  const auto id = path_id(ctx, "id", "task");
  const auto day = today(ctx);
  auto body = ctx.body();
  auto current = stored(tasks.find_task(ctx.user_id, id));
  domain::normalizeRoles(current.roleIds, current.lifeRoleId);

  domain::TaskFields f;
  f.text = body.has("text") ? body.string("text") : current.text;
  f.description = body.has("description") ? body.optional_string("description") : current.description;
  f.roleIds = body.has("roleIds") ? id_list(body, "roleIds") : current.roleIds;
  f.lifeRoleId = body.has("lifeRoleId") ? optional_id(body, "lifeRoleId") : current.lifeRoleId;
  f.projectId = body.has("projectId") ? optional_id(body, "projectId") : current.projectId;
  f.targetCount = body.has("targetCount") ? body.integer("targetCount") : current.targetCount;
  f.flags = body.has("flags") ? body.integer("flags") : current.flags;
  f.priority = body.has("priority") ? body.integer("priority") : current.priority;
  f.createdAt = body.has("createdAt") ? body.string("createdAt") : current.createdAt;
  f.startAt = body.has("startAt") ? body.optional_string("startAt").value_or("") : current.startAt;
  f.closedAt = body.has("closedAt") ? body.optional_string("closedAt") : current.closedAt;
  f.deadlineAt = body.has("deadlineAt") ? body.optional_string("deadlineAt") : current.deadlineAt;
  f.tagIds = body.has("tagIds") ? id_list(body, "tagIds") : current.tagIds;
  auto fields = check(domain::validateTaskFields(std::move(f)));
  auto updated = stored(tasks.update_task(ctx.user_id, id, fields, now_stamp()));
  return json_answer(Status::ok, one_task_json(updated, day));
}

http::Response add_binding(store::TaskRepository& tasks, http::RequestContext& ctx) {
  const auto id = path_id(ctx, "id", "task");
  auto body = ctx.body();
  domain::BindingRequest req;
  req.date = body.string("date");
  req.time = body.optional_string("time");
  req.durationMinutes = body.optional_integer("durationMinutes").value_or(0);
  req.reminderMinutes = body.optional_integer("reminderMinutes");
  req.repeatId = optional_id(body, "repeatId");
  req.occurrenceDate = body.optional_string("occurrenceDate");
  req.hidden = body.optional_boolean("hidden").value_or(false);
  req.completed = body.optional_boolean("completed").value_or(false);
  auto binding = check(domain::validateNewBinding(req));
  auto added = stored(tasks.add_binding(ctx.user_id, id, binding, now_stamp()));
  auto answer = binding_json(added);
  if (added.hidden) answer["hidden"] = true;
  return json_answer(Status::created, std::move(answer));
}

http::Response update_binding(store::TaskRepository& tasks, http::RequestContext& ctx) {
  const auto id = path_id(ctx, "id", "task");
  const auto binding_id = path_id(ctx, "bindingId", "binding");
  auto body = ctx.body();
  domain::BindingPatch patch;
  if (body.has("date")) patch.date = body.string("date");
  if (body.has("time")) patch.time = body.optional_string("time");
  if (body.has("durationMinutes")) patch.durationMinutes = body.integer("durationMinutes");
  if (body.has("completed")) patch.completed = body.boolean("completed");
  // A reminder sent as null, like -1, removes it.
  if (body.has("reminderMinutes")) patch.reminderMinutes = body.optional_integer("reminderMinutes").value_or(-1);
  check(domain::applyBindingPatch(domain::CalendarBinding{}, patch));  // the values alone, before any lookup
  auto updated = stored(tasks.update_binding(ctx.user_id, id, binding_id, patch, now_stamp()));
  return json_answer(Status::ok, binding_json(updated));
}

domain::BindingRepeat read_repeat(const http::JsonBody& body) {
  domain::RepeatRequest req;
  req.kind = body.integer("kind");
  req.days = body.optional_integer("days").value_or(0);
  req.dayOfMonth = body.optional_integer("dayOfMonth");
  req.timeOfDay = body.optional_string("timeOfDay");
  req.durationMinutes = body.optional_integer("durationMinutes").value_or(0);
  req.reminderMinutes = body.optional_integer("reminderMinutes");
  req.untilDate = body.optional_string("untilDate");
  req.showMissed = body.optional_boolean("showMissed").value_or(false);
  req.showInPlan = body.optional_boolean("showInPlan").value_or(true);
  return check(domain::validateRepeat(req));
}

}  // namespace

void register_task_routes(http::Router& router, Services& services) {
  auto& tasks = services.store.tasks();

  router.get("/api/weeks/{weekKey}/calendar",
             [&tasks](http::RequestContext& ctx) { return week_list(tasks, ctx, store::WeekList::calendar); });
  router.get("/api/weeks/{weekKey}/tasks",
             [&tasks](http::RequestContext& ctx) { return week_list(tasks, ctx, store::WeekList::tasks); });
  router.get("/api/roles/goals", [&tasks](http::RequestContext& ctx) { return role_list(tasks, ctx, std::nullopt); });
  router.get("/api/roles/{roleId}/goals", [&tasks](http::RequestContext& ctx) {
    return role_list(tasks, ctx, path_id(ctx, "roleId", "role"));
  });

  router.post("/api/weeks/{weekKey}/goals", [&tasks](http::RequestContext& ctx) { return create_task(tasks, ctx); });
  router.put("/api/weeks/goals/{id}", [&tasks](http::RequestContext& ctx) { return update_task(tasks, ctx); });
  router.del("/api/weeks/goals/{id}", [&tasks](http::RequestContext& ctx) {
    stored(tasks.delete_task(ctx.user_id, path_id(ctx, "id", "task"), now_stamp()));
    return http::empty_response(Status::no_content);
  });

  router.post("/api/weeks/goals/{id}/bindings", [&tasks](http::RequestContext& ctx) { return add_binding(tasks, ctx); });
  router.put("/api/weeks/goals/{id}/bindings/{bindingId}",
             [&tasks](http::RequestContext& ctx) { return update_binding(tasks, ctx); });
  router.del("/api/weeks/goals/{id}/bindings/{bindingId}", [&tasks](http::RequestContext& ctx) {
    const auto id = path_id(ctx, "id", "task");
    const auto binding_id = path_id(ctx, "bindingId", "binding");
    stored(tasks.remove_binding(ctx.user_id, id, binding_id, now_stamp()));
    return http::empty_response(Status::no_content);
  });

  router.post("/api/weeks/goals/{id}/repeats", [&tasks](http::RequestContext& ctx) {
    const auto id = path_id(ctx, "id", "task");
    auto rule = read_repeat(ctx.body());
    rule.startsOn = today(ctx);
    return json_answer(Status::created, repeat_json(stored(tasks.add_repeat(ctx.user_id, id, rule, now_stamp()))));
  });
  router.put("/api/weeks/goals/{id}/repeats/{repeatId}", [&tasks](http::RequestContext& ctx) {
    const auto id = path_id(ctx, "id", "task");
    const auto repeat_id = path_id(ctx, "repeatId", "repeat rule");
    auto rule = read_repeat(ctx.body());
    return json_answer(Status::ok,
                       repeat_json(stored(tasks.update_repeat(ctx.user_id, id, repeat_id, rule, now_stamp()))));
  });
  router.del("/api/weeks/goals/{id}/repeats/{repeatId}", [&tasks](http::RequestContext& ctx) {
    const auto id = path_id(ctx, "id", "task");
    const auto repeat_id = path_id(ctx, "repeatId", "repeat rule");
    stored(tasks.remove_repeat(ctx.user_id, id, repeat_id));
    return http::empty_response(Status::no_content);
  });
}

}  // namespace orbela::api
