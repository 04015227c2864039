// Routes of tasks, their calendar bindings and repeat rules, the week and role lists.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/list_writer.hpp"
#include "api/routes.hpp"
#include "app/tasks/tasks.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace out = json_out;

// Path ids that name no record answer what is missing ("No such task.").
std::int64_t task_id(const http::RequestContext& ctx) { return ctx.path_id("id", "No such task."); }

// Reads only what a new task starts with. Other fields, such as the description, the deadline and
// the tags, are read on an update.
domain::NewTaskRequest read_new_task(const http::JsonFields& body) {
  domain::NewTaskRequest req;
  req.text = body.string("text");
  req.roleIds = body.ids("roleIds");
  req.lifeRoleId = body.optional_id("lifeRoleId");
  req.projectId = body.optional_id("projectId");
  req.priority = body.optional_integer("priority");
  return req;
}

// Each field is read only if the body has it, so one that was not sent stays unset in the changes:
// {"text": "x"} fills text and nothing else. priority is read as a plain integer here, while
// read_new_task lets it be absent.
app::TaskChanges read_task_changes(const http::JsonFields& body) {
  app::TaskChanges c;
  if (body.has("text")) c.text = body.string("text");
  if (body.has("description")) c.description = body.optional_string("description");
  if (body.has("roleIds")) c.roleIds = body.ids("roleIds");
  if (body.has("lifeRoleId")) c.lifeRoleId = body.optional_id("lifeRoleId");
  if (body.has("projectId")) c.projectId = body.optional_id("projectId");
  if (body.has("targetCount")) c.targetCount = body.integer("targetCount");
  if (body.has("flags")) c.flags = body.integer("flags");
  if (body.has("priority")) c.priority = body.integer("priority");
  if (body.has("createdAt")) c.createdAt = body.string("createdAt");
  // A start sent as null becomes an empty string, which keeps it apart from a start that was not
  // sent at all.
  if (body.has("startAt")) c.startAt = body.optional_string("startAt").value_or("");
  if (body.has("closedAt")) c.closedAt = body.optional_string("closedAt");
  if (body.has("deadlineAt")) c.deadlineAt = body.optional_string("deadlineAt");
  if (body.has("tagIds")) c.tagIds = body.ids("tagIds");
  return c;
}

domain::BindingRequest read_binding(const http::JsonFields& body) {
  domain::BindingRequest req;
  req.date = body.string("date");
  req.time = body.optional_string("time");
  // The length is worked out from the time as well, so req.time has to be read before this line.
  req.durationMinutes = app::placement_minutes(body.optional_integer("durationMinutes"), req.time);
  req.reminderMinutes = body.optional_integer("reminderMinutes");
  req.repeatId = body.optional_id("repeatId");
  req.occurrenceDate = body.optional_string("occurrenceDate");
  req.hidden = body.optional_boolean("hidden").value_or(false);
  req.completed = body.optional_boolean("completed").value_or(false);
  return req;
}

// Unlike read_binding, this fills only what was sent, and the length is taken as it comes, without
// placement_minutes.
domain::BindingPatch read_binding_patch(const http::JsonFields& body) {
  domain::BindingPatch patch;
  if (body.has("date")) patch.date = body.string("date");
  if (body.has("time")) patch.time = body.optional_string("time");
  if (body.has("durationMinutes")) patch.durationMinutes = body.integer("durationMinutes");
  if (body.has("completed")) patch.completed = body.boolean("completed");
  // A reminder sent as null, like -1, removes it.
  if (body.has("reminderMinutes")) patch.reminderMinutes = body.optional_integer("reminderMinutes").value_or(-1);
  return patch;
}

// Serves both the creation and the update of a rule, so an update is a full replacement and not a
// patch: a field left out takes its default. A body with only a kind gives days 0, length 0,
// showMissed false and showInPlan true, whatever the rule held before.
domain::RepeatRequest read_repeat(const http::JsonFields& body) {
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
  return req;
}

// Creating and updating a task answer in this one form, with its bindings included.
boost::json::object task_answer(const app::ShownTask& t) { return out::task(t.task, t.done, t.bindings); }

}  // namespace

void register_task_routes(http::Router& router, Services& services) {
  app::TaskOperations tasks{services.store};

  // Makes a handler for one of the two week lists. The inner lambda copies tasks and which, since
  // both are gone when requests arrive.
  auto week_list = [tasks](store::WeekList which) {
    return [tasks, which](http::RequestContext& ctx) {
      const auto monday = ctx.path_week("weekKey");
      // The list is written straight into this string, which is then moved into the answer,
      // instead of building a JSON object first as the single-task routes do.
      std::string json;
      list_writer::listed_tasks(json, unwrap(tasks.week_list(caller(ctx), monday, which)).listed);
      return list_writer::answer(std::move(json));
    };
  };
  router.get("/api/weeks/{weekKey}/calendar", week_list(store::WeekList::calendar));
  router.get("/api/weeks/{weekKey}/tasks", week_list(store::WeekList::tasks));

  auto role_list = [tasks](bool one_role) {
    return [tasks, one_role](http::RequestContext& ctx) {
      // Only the route with {roleId} in its path may ask for it; the other passes no role.
      // std::optional around the id gives both branches a common type.
      const auto role = one_role ? std::optional(ctx.path_id("roleId", "No such role.")) : std::nullopt;
      // The query is parsed and checked before the store is asked for the list.
      const auto kind = http::checked(domain::parseRoleListQuery(ctx.query("closed"), ctx.query("tab")));
      const auto list = unwrap(tasks.role_list(caller(ctx), role, kind));
      return list_writer::answer(list_writer::role_list(list.tasks.listed, list.closed_count));
    };
  };
  router.get("/api/roles/goals", role_list(false));
  router.get("/api/roles/{roleId}/goals", role_list(true));

  // The paths say goals, but what these routes create, change and delete are tasks.
  router.post("/api/weeks/{weekKey}/goals", [tasks](http::RequestContext& ctx) {
    const auto monday = ctx.path_week("weekKey");
    const auto request = read_new_task(ctx.body());
    return answer(Status::created, task_answer(unwrap(tasks.create_task(caller(ctx), monday, request))));
  });
  router.put("/api/weeks/goals/{id}", [tasks](http::RequestContext& ctx) {
    // C++ leaves the order in which call arguments are evaluated open, so the id and then the body
    // are read into names first. With both wrong, the answer is about the id.
    const auto id = task_id(ctx);
    const auto changes = read_task_changes(ctx.body());
    return answer(Status::ok, task_answer(unwrap(tasks.update_task(caller(ctx), id, changes))));
  });
  router.del("/api/weeks/goals/{id}", [tasks](http::RequestContext& ctx) {
    unwrap(tasks.delete_task(caller(ctx), task_id(ctx)));
    return no_content();
  });

  router.post("/api/weeks/goals/{id}/bindings", [tasks](http::RequestContext& ctx) {
    const auto id = task_id(ctx);
    const auto request = read_binding(ctx.body());
    const auto added = unwrap(tasks.add_binding(caller(ctx), id, request));
    auto written = out::binding(added);
    // The key is added only when the binding is hidden; otherwise the answer is just what
    // out::binding writes.
    if (added.hidden) written["hidden"] = true;
    return answer(Status::created, written);
  });
  router.put("/api/weeks/goals/{id}/bindings/{bindingId}", [tasks](http::RequestContext& ctx) {
    const auto id = task_id(ctx);
    const auto binding_id = ctx.path_id("bindingId", "No such binding.");
    const auto patch = read_binding_patch(ctx.body());
    // The task id goes along with the binding id, so the operation knows under which task the
    // binding was addressed.
    return answer(Status::ok, out::binding(unwrap(tasks.update_binding(caller(ctx), id, binding_id, patch))));
  });
  router.del("/api/weeks/goals/{id}/bindings/{bindingId}", [tasks](http::RequestContext& ctx) {
    const auto id = task_id(ctx);
    const auto binding_id = ctx.path_id("bindingId", "No such binding.");
    unwrap(tasks.remove_binding(caller(ctx), id, binding_id));
    return no_content();
  });

  router.post("/api/weeks/goals/{id}/repeats", [tasks](http::RequestContext& ctx) {
    const auto id = task_id(ctx);
    const auto request = read_repeat(ctx.body());
    return answer(Status::created, out::repeat(unwrap(tasks.add_repeat(caller(ctx), id, request))));
  });
  router.put("/api/weeks/goals/{id}/repeats/{repeatId}", [tasks](http::RequestContext& ctx) {
    const auto id = task_id(ctx);
    const auto repeat_id = ctx.path_id("repeatId", "No such repeat rule.");
    // The same reader as on creation, so the client has to send the whole rule, not just the
    // changed fields.
    const auto request = read_repeat(ctx.body());
    return answer(Status::ok, out::repeat(unwrap(tasks.update_repeat(caller(ctx), id, repeat_id, request))));
  });
  router.del("/api/weeks/goals/{id}/repeats/{repeatId}", [tasks](http::RequestContext& ctx) {
    const auto id = task_id(ctx);
    const auto repeat_id = ctx.path_id("repeatId", "No such repeat rule.");
    unwrap(tasks.remove_repeat(caller(ctx), id, repeat_id));
    return no_content();
  });
}

}  // namespace orbela::api
