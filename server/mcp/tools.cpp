/*
 * Offers the planner's operations to an assistant as a table of tools, each with its name, texts,
 * JSON schemas and a function. describe writes the table out for listing; call finds the entry by
 * name, wraps the arguments and runs its function. A function reads and checks its arguments,
 * calls the operations of the app layer for the caller, and unwraps their results with ok.
 * Refusals travel as exceptions, ToolFailure or http::Error, and call turns both into error
 * results the assistant can read; internal errors pass through it.
 */
#include "mcp/tools.hpp"

#include <boost/json/parse.hpp>
#include <cstdio>
#include <functional>
#include <map>

#include "api/records_json.hpp"
#include "app/areas/areas.hpp"
#include "app/notes_dates/notes_dates.hpp"
#include "app/tasks/tasks.hpp"
#include "auth/encoding.hpp"
#include "domain/date.hpp"
#include "domain/record_id.hpp"
#include "domain/records.hpp"
#include "domain/task.hpp"
#include "http/json_body.hpp"

namespace orbela::mcp {

namespace json = boost::json;
namespace out = api::json_out;

namespace {

// A tool's refusal: the message goes back to the assistant as an error result.
struct ToolFailure {
  std::string message;
  bool not_found = false;  // the record named is not one of the user's
};

// What one run of a tool works with. It holds references only, so it must not be kept beyond the
// call of run.
struct Context {
  store::Store& store;
  const app::Caller& caller;
  const http::JsonFields& args;
};

// One entry of the table. The views point at string literals, and both schema texts must be valid
// JSON, since describe parses them.
struct Tool {
  std::string_view name;
  std::string_view description;
  std::string_view input_schema;   // JSON text
  std::string_view output_schema;  // JSON text
  // Added to "not found" refusals: where the assistant finds the ids this tool takes.
  std::string_view ids_hint;
  // Returns the structured content alone; call wraps it with tool_result. A refusal is thrown, not
  // returned.
  std::function<json::object(const Context&)> run;
};

// Hands over the value of an operation's result or throws. not_found becomes a ToolFailure that
// call extends with the ids hint, and other refusals keep their message as it is.
template <typename T>
T ok(app::Result<T> result) {
  if (!result) {
    const auto& e = result.error();
    // A plain runtime_error matches neither handler in call, so an internal message is not written
    // into a tool result there.
    if (e.kind == app::Error::Kind::internal) throw std::runtime_error(e.message);
    if (e.kind == app::Error::Kind::not_found) throw ToolFailure{e.message, true};
    throw ToolFailure{e.message};
  }
  // For a Result of void, success has no value to move out, and the function just returns.
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A record id argument ("42"); anything else names no record.
std::int64_t record_id(const http::JsonFields& args, std::string_view field, std::string_view what) {
  // A missing id goes through http::refuse as a fault of the field; an id that does not parse is
  // answered like an unknown record, so it gets the hint. refuse must not return, as *text is read
  // next.
  auto text = args.optional_id(field);
  if (!text) http::refuse(field, "is required.");
  auto id = domain::parseRecordId(*text);
  if (!id) throw ToolFailure{"No such " + std::string(what) + ": " + *text + ".", true};
  return *id;
}

// A date argument, or the caller's today when it is left out.
domain::Date date_or_today(const Context& c, std::string_view field) {
  return c.args.optional_date(field).value_or(c.caller.today);
}

std::optional<std::int64_t> priority_of(const http::JsonFields& args) {
  // An absent priority stays empty, so the operation sees that none was chosen rather than a
  // default.
  if (!args.present("priority")) return std::nullopt;
  return args.choice<std::int64_t>(
      "priority",
      [](std::string_view v) -> std::optional<std::int64_t> {
        if (v == "normal") return domain::kPriorityNormal;
        if (v == "important") return domain::kPriorityImportant;
        if (v == "not_important") return domain::kPriorityNotImportant;
        return std::nullopt;
      },
      "must be one of normal, important, not_important.");
}

// Tasks of a list, grouped under the roles they serve (a task with several roles is under each).
json::object week_by_role(const std::vector<store::Role>& roles, const app::WeekLists& week) {
  // Looks up a role's group by id. The map sorts ids as text ("10" before "9"), so the answer's
  // order is taken from roles at the end instead.
  std::map<std::string, json::object, std::less<>> groups;
  json::array role_groups;
  for (const auto& r : roles) {
    groups.emplace(r.id,
                   json::object{{"id", r.id}, {"name", r.name}, {"calendar", json::array{}}, {"plan", json::array{}}});
  }
  json::object without_role{{"calendar", json::array{}}, {"plan", json::array{}}};
  // Files each task of one list under key, either calendar or plan. A task serving roles 1 and 2
  // is written into both groups; one whose roles are all unlisted lands once in without_role.
  auto spread = [&](const std::vector<domain::ListedTask>& list, std::string_view key) {
    for (const auto& listed : list) {
      auto written = out::task(*listed.task, listed.done, listed.bindings);
      bool placed = false;
      for (const auto& role_id : domain::roleIdsOf(*listed.task)) {
        auto g = groups.find(role_id);
        // A role id outside the given list does not count as placed, so the task still shows up
        // somewhere.
        if (g == groups.end()) continue;
        // Copied, not moved, because the next role may need the same JSON.
        g->second[key].as_array().push_back(written);
        placed = true;
      }
      if (!placed) without_role[key].as_array().push_back(std::move(written));
    }
  };
  spread(week.calendar, "calendar");
  spread(week.plan, "plan");
  // Each group is moved out once, which relies on the role ids being distinct; a repeated id would
  // find an emptied object.
  for (const auto& r : roles) role_groups.push_back(std::move(groups[r.id]));
  return json::object{{"roles", std::move(role_groups)}, {"withoutRole", std::move(without_role)}};
}

// Makes a random (version 4) UUID: 16 bytes become 32 hex digits, cut into groups of 8, 4, 4, 4
// and 12.
std::string new_uuid() {
  std::string b = auth::random_bytes(16);
  // The high half of byte 6 holds the version and must be 4: 0xAB becomes 0x4B.
  b[6] = static_cast<char>((b[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 must be 10, the variant: 0xFF becomes 0xBF and 0x00 becomes 0x80.
  b[8] = static_cast<char>((b[8] & 0x3F) | 0x80);
  std::string hex = auth::to_hex(b);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

json::object task_answer(const app::ShownTask& t) {
  return json::object{{"task", out::task(t.task, t.done, t.bindings)}};
}

// Adjacent raw literals join into one JSON text. The long description is cut between literals
// because a JSON string may not contain a raw line break.
constexpr std::string_view kTaskOutput = R"({"type":"object","properties":{"task":{"type":"object",
  "description":"The task: id, text, description, roleIds, projectId, priority (0 normal, 2 important, )"
    R"(4 not important), createdAt, startAt, closedAt, deadlineAt, done, flags, calendarBindings (placements )"
    R"(on the calendar), bindingRepeats"}},
  "required":["task"]})";
// Hints start with a space because call appends them straight to the message.
constexpr std::string_view kTaskIdHint = " Task ids come from read_week or list_tasks.";
constexpr std::string_view kRoleIdHint = " Role and project ids come from list_roles.";

// The table is built on the first call and shared afterwards. C++ makes other threads wait while a
// local static is initialised, and the functions capture nothing, so calls share no changing state
// through it.
const std::vector<Tool>& tools() {
  static const std::vector<Tool> all = {
      {"read_week",
       "Read one Monday-to-Sunday week, by role: for each role the week's calendar (tasks placed on a day and hour "
       "in that week, with those placements as calendarBindings) and its plan (the tasks planned for the week, done or "
       "not). Give any date of the week; without one, the current week.",
       R"({"type":"object","properties":{
         "date":{"type":"string","description":"Any date of the week, YYYY-MM-DD; default today"}},
         "additionalProperties":false})",
       R"({"type":"object","properties":{
         "weekStart":{"type":"string"},"weekEnd":{"type":"string"},"today":{"type":"string"},
         "roles":{"type":"array","items":{"type":"object","properties":{"id":{"type":"string"},"name":{"type":"string"},
           "calendar":{"type":"array","items":{"type":"object"}},"plan":{"type":"array","items":{"type":"object"}}},
           "required":["id","name","calendar","plan"]}},
         "withoutRole":{"type":"object","properties":{"calendar":{"type":"array"},"plan":{"type":"array"}}}},
         "required":["weekStart","weekEnd","today","roles","withoutRole"]})",
       "",
       [](const Context& c) {
         // A date stands for its whole week: a Thursday gives the Monday three days earlier. Roles
         // and lists are then read with this same Monday, so they speak of one week.
         const auto monday = domain::mondayOf(date_or_today(c, "date"));
         app::TaskOperations tasks{c.store};
         app::AreaOperations areas{c.store};
         auto roles = ok(areas.list_roles(c.caller, monday));
         auto answer = week_by_role(roles, ok(tasks.week_lists(c.caller, monday)));
         // week_by_role fills roles and withoutRole; these three fields complete what the output
         // schema requires.
         answer["weekStart"] = monday.key();
         answer["weekEnd"] = domain::sundayOf(monday).key();
         answer["today"] = c.caller.today.key();
         return answer;
       }},
      {"list_roles",
       "List the user's life roles, each with its projects and its goals and dreams. Role and project ids here "
       "are what the other tools take as roleId and projectId.",
       R"({"type":"object","properties":{},"additionalProperties":false})",
       R"({"type":"object","properties":{
         "roles":{"type":"array","items":{"type":"object","properties":{"id":{"type":"string"},"name":{"type":"string"},
           "projects":{"type":"array"},"goals":{"type":"array"}},"required":["id","name","projects","goals"]}},
         "goalsWithoutRole":{"type":"array"}},"required":["roles","goalsWithoutRole"]})",
       "",
       [](const Context& c) {
         app::AreaOperations areas{c.store};
         // No week is named here, unlike in read_week, which passes its Monday.
         auto roles = ok(areas.list_roles(c.caller, std::nullopt));
         auto ambitions = ok(areas.list_ambitions(c.caller));
         json::array written;
         for (const auto& r : roles) {
           auto role = out::role(r);
           json::array goals;
           for (const auto& a : ambitions) {
             if (a.life_role_id == r.id) goals.push_back(out::ambition(a));
           }
           role["goals"] = std::move(goals);
           written.push_back(std::move(role));
         }
         json::array without;
         for (const auto& a : ambitions) {
           // Collects what the loop above left out: ambitions with no role and those whose role is
           // not in the list, so each ambition appears in the answer.
           bool in_role = false;
           for (const auto& r : roles) in_role = in_role || a.life_role_id == r.id;
           if (!in_role) without.push_back(out::ambition(a));
         }
         return json::object{{"roles", std::move(written)}, {"goalsWithoutRole", std::move(without)}};
       }},
      {"list_tasks",
       "List tasks of one role (roleId) or of all roles, by tab: open (default; not done), closed (done), plan "
       "(open ones including postponed and paused-project tasks), paused (of paused projects or postponed to a "
       "later date), regular (weekly trackers).",
       R"({"type":"object","properties":{
         "roleId":{"type":"string","description":"A role id from list_roles; omit for all roles"},
         "tab":{"type":"string","enum":["open","closed","plan","paused","regular"]}},"additionalProperties":false})",
       R"({"type":"object","properties":{"tasks":{"type":"array","items":{"type":"object"}},
         "closedCount":{"type":"integer"}},
         "required":["tasks","closedCount"]})",
       kRoleIdHint,
       [](const Context& c) {
         // Left empty when no roleId is given, which asks for the tasks of all roles.
         std::optional<std::int64_t> role;
         if (c.args.present("roleId")) role = record_id(c.args, "roleId", "role");
         const auto tab = c.args.optional_string("tab").value_or("open");
         // open and closed become the first argument, as "false" and "true"; another tab name goes
         // through as the second, so the parser decides whether it exists. An unknown one comes
         // back empty and is refused below.
         auto kind = tab == "open"     ? domain::parseRoleListQuery("false", std::nullopt)
                     : tab == "closed" ? domain::parseRoleListQuery("true", std::nullopt)
                                       : domain::parseRoleListQuery(std::nullopt, tab);
         if (!kind) http::refuse("tab", "must be one of open, closed, plan, paused, regular.");
         app::TaskOperations tasks{c.store};
         auto list = ok(tasks.role_list(c.caller, role, *kind));
         return json::object{{"tasks", out::listed_tasks(list.tasks.listed)}, {"closedCount", list.closed_count}};
       }},
      {"create_task",
       "Create a task in a week's plan, for one or more roles and optionally a project. It belongs to the week of "
       "`week` (any date of it; default this week). Place it on the calendar afterwards with place_task.",
       R"({"type":"object","properties":{
         "text":{"type":"string","description":"What is to be done"},
         "roleIds":{"type":"array","items":{"type":"string"},"description":"Role ids from list_roles"},
         "projectId":{"type":"string","description":"A project id from list_roles"},
         "priority":{"type":"string","enum":["normal","important","not_important"]},
         "week":{"type":"string","description":"Any date of the week to plan it in, YYYY-MM-DD; default today"}},
         "required":["text"],"additionalProperties":false})",
       kTaskOutput, kRoleIdHint,
       [](const Context& c) {
         domain::NewTaskRequest request;
         request.text = c.args.string("text");
         request.roleIds = c.args.ids("roleIds");
         request.projectId = c.args.optional_id("projectId");
         request.priority = priority_of(c.args);
         // The week travels beside the request, not inside it, and without an argument it is the
         // week of the caller's today.
         const auto monday = domain::mondayOf(date_or_today(c, "week"));
         app::TaskOperations tasks{c.store};
         return task_answer(ok(tasks.create_task(c.caller, monday, request)));
       }},
      {"update_task",
       "Change a task: only the fields given change. description, projectId and deadline take null to clear.",
       R"({"type":"object","properties":{
         "taskId":{"type":"string"},
         "text":{"type":"string"},
         "description":{"type":["string","null"]},
         "roleIds":{"type":"array","items":{"type":"string"}},
         "projectId":{"type":["string","null"]},
         "priority":{"type":"string","enum":["normal","important","not_important"]},
         "deadline":{"type":["string","null"],"description":"YYYY-MM-DD"}},
         "required":["taskId"],"additionalProperties":false})",
       kTaskOutput, " Task ids come from read_week or list_tasks; role and project ids from list_roles.",
       [](const Context& c) {
         const auto id = record_id(c.args, "taskId", "task");
         app::TaskChanges changes;
         // has, not present, guards the fields here: a field given as null must still be written
         // to the changes, because null clears description, projectId and deadline. A field left
         // out stays untouched in changes.
         if (c.args.has("text")) changes.text = c.args.string("text");
         if (c.args.has("description")) changes.description = c.args.optional_string("description");
         if (c.args.has("roleIds")) changes.roleIds = c.args.ids("roleIds");
         if (c.args.has("projectId")) changes.projectId = c.args.optional_id("projectId");
         if (c.args.has("priority")) changes.priority = priority_of(c.args);
         if (c.args.has("deadline")) {
           auto deadline = c.args.optional_date("deadline");
           // Both arms give a std::optional of the key, so a null deadline is assigned as an empty
           // value and not as a bare std::nullopt, which on a nested optional would mean no
           // change.
           changes.deadlineAt = deadline ? std::optional(deadline->key()) : std::nullopt;
         }
         app::TaskOperations tasks{c.store};
         return task_answer(ok(tasks.update_task(c.caller, id, changes)));
       }},
      {"complete_task", "Mark a task as done, today or on the date given.",
       R"({"type":"object","properties":{"taskId":{"type":"string"},
         "date":{"type":"string","description":"The day it was done, YYYY-MM-DD; default today"}},
         "required":["taskId"],"additionalProperties":false})",
       kTaskOutput, kTaskIdHint,
       [](const Context& c) {
         const auto id = record_id(c.args, "taskId", "task");
         app::TaskChanges changes;
         // Completing is an update with closedAt alone, so no other field of the task is named in
         // the changes.
         changes.closedAt = std::optional(date_or_today(c, "date").key());
         app::TaskOperations tasks{c.store};
         return task_answer(ok(tasks.update_task(c.caller, id, changes)));
       }},
      {"postpone_task",
       "Postpone a task until a later date: it waits until then, listed under the paused tab of list_tasks.",
       R"({"type":"object","properties":{"taskId":{"type":"string"},
         "until":{"type":"string","description":"A date after today, YYYY-MM-DD"}},
         "required":["taskId","until"],"additionalProperties":false})",
       kTaskOutput, kTaskIdHint,
       [](const Context& c) {
         const auto id = record_id(c.args, "taskId", "task");
         const auto until = c.args.date("until");
         // Today itself is refused: on the 10th the earliest date accepted is the 11th. The
         // comparison uses the caller's today, not a clock read here.
         if (until <= c.caller.today) {
           http::refuse("until", "must be a date after today (" + c.caller.today.key() + ").");
         }
         app::TaskChanges changes;
         // The flag and the start date are sent in one update, so this tool never asks for one
         // without the other.
         changes.postponed = true;
         changes.startAt = until.key();
         app::TaskOperations tasks{c.store};
         return task_answer(ok(tasks.update_task(c.caller, id, changes)));
       }},
      {"place_task", "Place a task on the calendar on a day, at an hour (or all day when no time is given).",
       R"({"type":"object","properties":{"taskId":{"type":"string"},
         "date":{"type":"string","description":"YYYY-MM-DD"},
         "time":{"type":"string","description":"HH:MM, 24-hour; omit for all day"},
         "durationMinutes":{"type":"integer","minimum":0,"maximum":1440,
           "description":"Default 30 with a time, 0 all day"}},
         "required":["taskId","date"],"additionalProperties":false})",
       R"({"type":"object","properties":{"taskId":{"type":"string"},"binding":{"type":"object",
         "description":"The placement: id, date, time, durationMinutes, completed"}},"required":["taskId","binding"]})",
       kTaskIdHint,
       [](const Context& c) {
         const auto id = record_id(c.args, "taskId", "task");
         domain::BindingRequest request;
         request.date = c.args.date("date").key();
         request.time = c.args.optional_string("time");
         // The length is settled together with the time because its default depends on it: 30
         // minutes at an hour, 0 for all day.
         request.durationMinutes = app::placement_minutes(c.args.optional_integer("durationMinutes"), request.time);
         app::TaskOperations tasks{c.store};
         auto binding = ok(tasks.add_binding(c.caller, id, request));
         // The id goes back as text, the form in which taskId is taken.
         return json::object{{"taskId", domain::recordIdText(id)}, {"binding", out::binding(binding)}};
       }},
      {"list_goals",
       "List goals and dreams, optionally of one role and of one kind: goal (being worked on), dream (not started), "
       "completed or released.",
       R"({"type":"object","properties":{"roleId":{"type":"string"},
         "kind":{"type":"string","enum":["goal","dream","completed","released"]}},"additionalProperties":false})",
       R"({"type":"object","properties":{"goals":{"type":"array","items":{"type":"object",
         "description":"id, title, description, stage (0 dream, 1 goal, 2 completed, 3 released), deadline, )"
       R"(outcome, obstacle, plan, lifeRoleId"}}},
         "required":["goals"]})",
       kRoleIdHint,
       [](const Context& c) {
         // Kept as text and compared below, without record_id: a role id that matches nothing
         // gives an empty list, not a refusal.
         auto role = c.args.optional_id("roleId");
         std::optional<int> stage;
         if (c.args.present("kind")) {
           stage = c.args.choice<int>(
               "kind",
               [](std::string_view v) -> std::optional<int> {
                 if (v == "dream") return domain::kStageDream;
                 if (v == "goal") return domain::kStageActive;
                 if (v == "completed") return domain::kStageCompleted;
                 if (v == "released") return domain::kStageReleased;
                 return std::nullopt;
               },
               "must be one of goal, dream, completed, released.");
         }
         app::AreaOperations areas{c.store};
         json::array goals;
         // ok returns the list by value, so it lives as long as the loop. Both filters must hold:
         // roleId 3 with kind dream leaves only the dreams of role 3, and goals without a role
         // drop out.
         for (const auto& a : ok(areas.list_ambitions(c.caller))) {
           if (role && a.life_role_id != *role) continue;
           if (stage && a.stage != *stage) continue;
           goals.push_back(out::ambition(a));
         }
         return json::object{{"goals", std::move(goals)}};
       }},
      {"create_goal",
       "Create a goal (something being worked on) or a dream (something wished for, not started), optionally "
       "for a role.",
       R"({"type":"object","properties":{
         "title":{"type":"string"},
         "kind":{"type":"string","enum":["goal","dream"],"description":"Default goal"},
         "roleId":{"type":"string"},
         "description":{"type":"string"},
         "deadline":{"type":"string","description":"YYYY-MM-DD"},
         "outcome":{"type":"string","description":"What achieving it looks like"},
         "obstacle":{"type":"string","description":"What stands in the way"},
         "plan":{"type":"string","description":"How to get there"}},
         "required":["title"],"additionalProperties":false})",
       R"({"type":"object","properties":{"goal":{"type":"object"}},"required":["goal"]})", kRoleIdHint,
       [](const Context& c) {
         app::AmbitionChanges changes;
         changes.title = c.args.string("title");
         const auto kind = c.args.optional_string("kind").value_or("goal");
         // call does not hold arguments against the schema, so the value is checked here;
         // completed and released, which list_goals takes, are refused for a new goal.
         if (kind != "goal" && kind != "dream") http::refuse("kind", "must be goal or dream.");
         changes.stage = kind == "dream" ? domain::kStageDream : domain::kStageActive;
         // Optional fields are set only when present, so create_ambition can tell a field left out
         // from one given.
         if (c.args.present("roleId")) changes.lifeRoleId = c.args.optional_id("roleId");
         if (c.args.present("description")) changes.description = c.args.optional_string("description");
         // Read through date, not as plain text, so the operation receives the key of a parsed
         // day.
         if (c.args.present("deadline")) changes.deadline = std::optional(c.args.date("deadline").key());
         if (c.args.present("outcome")) changes.outcome = c.args.optional_string("outcome");
         if (c.args.present("obstacle")) changes.obstacle = c.args.optional_string("obstacle");
         if (c.args.present("plan")) changes.plan = c.args.optional_string("plan");
         app::AreaOperations areas{c.store};
         return json::object{{"goal", out::ambition(ok(areas.create_ambition(c.caller, changes)))}};
       }},
      {"list_notes", "List notes, newest first, optionally only those of a role or a project.",
       R"({"type":"object","properties":{"roleId":{"type":"string"},"projectId":{"type":"string"}},
         "additionalProperties":false})",
       R"({"type":"object","properties":{"notes":{"type":"array","items":{"type":"object"}}},"required":["notes"]})",
       kRoleIdHint,
       [](const Context& c) {
         auto role = c.args.optional_id("roleId");
         auto project = c.args.optional_id("projectId");
         app::NoteOperations notes{c.store};
         json::array written;
         for (const auto& n : ok(notes.list_notes(c.caller))) {
           // The filters narrow together, and skipping keeps the order in which list_notes gave
           // the notes.
           if (role && n.life_role_id != *role) continue;
           if (project && n.project_id != *project) continue;
           written.push_back(out::note(n));
         }
         return json::object{{"notes", std::move(written)}};
       }},
      {"create_note", "Write a note (plain text or Markdown), optionally for a role or a project.",
       R"({"type":"object","properties":{
         "text":{"type":"string"},"roleId":{"type":"string"},"projectId":{"type":"string"}},
         "required":["text"],"additionalProperties":false})",
       R"({"type":"object","properties":{"note":{"type":"object"}},"required":["note"]})", kRoleIdHint,
       [](const Context& c) {
         app::NoteChanges changes;
         changes.text = c.args.string("text");
         if (c.args.present("roleId")) changes.lifeRoleId = c.args.optional_id("roleId");
         if (c.args.present("projectId")) changes.projectId = c.args.optional_id("projectId");
         app::NoteOperations notes{c.store};
         // The note's id is made here, so each call brings a new one and a repeated call does not
         // name the earlier note.
         return json::object{{"note", out::note(ok(notes.create_note(c.caller, new_uuid(), changes)).note)}};
       }},
      {"read_review", "Read the review of a week (its text and role ratings); empty when none was written.",
       R"({"type":"object","properties":{
         "week":{"type":"string","description":"Any date of the week, YYYY-MM-DD; default today"}},
         "additionalProperties":false})",
       R"({"type":"object","properties":{"review":{"type":"object","properties":{
         "weekKey":{"type":"string"},"text":{"type":"string"},"roleRatings":{"type":"array"}}}},
         "required":["review"]})",
       "",
       [](const Context& c) {
         app::AreaOperations areas{c.store};
         // A review is looked up by its week's Monday, so every date from Monday to Sunday reads
         // the same one.
         const auto monday = domain::mondayOf(date_or_today(c, "week"));
         return json::object{{"review", out::review(ok(areas.find_review(c.caller, monday)))}};
       }},
      {"write_review", "Write (replace) the text of a week's review. Role ratings are kept.",
       R"({"type":"object","properties":{
         "week":{"type":"string","description":"Any date of the week, YYYY-MM-DD; default today"},
         "text":{"type":"string"}},"required":["text"],"additionalProperties":false})",
       R"({"type":"object","properties":{"review":{"type":"object"}},"required":["review"]})", "",
       [](const Context& c) {
         app::ReviewChanges changes;
         // Only the text is set in the changes, which is what leaves the role ratings alone.
         changes.text = c.args.string("text");
         app::AreaOperations areas{c.store};
         const auto monday = domain::mondayOf(date_or_today(c, "week"));
         return json::object{{"review", out::review(ok(areas.save_review(c.caller, monday, changes)))}};
       }},
  };
  return all;
}

}  // namespace

json::array PlannerTools::describe() const {
  json::array list;
  // Entries keep the table's order. The schemas are parsed on every call, and json::parse throws
  // on a malformed text, so one broken schema fails the whole listing.
  for (const auto& t : tools()) {
    list.push_back(json::object{{"name", t.name},
                                {"description", t.description},
                                {"inputSchema", json::parse(t.input_schema)},
                                {"outputSchema", json::parse(t.output_schema)}});
  }
  return list;
}

std::optional<json::object> PlannerTools::call(std::string_view name, const json::object& arguments) const {
  for (const auto& t : tools()) {
    // Names must be unique in the table: the first match is run and the search ends with it.
    if (t.name != name) continue;
    http::JsonFields args(arguments, "");
    try {
      // The temporary Context lives to the end of this expression, so its references hold during
      // the whole run.
      return tool_result(t.run(Context{store_, caller_, args}));
    } catch (const ToolFailure& f) {
      // The hint is added only when a record was not found; where to find ids does not help with
      // another refusal.
      return tool_error(f.not_found ? f.message + std::string(t.ids_hint) : f.message);
    } catch (const http::Error& e) {
      // The text of an http::Error, such as one about a bad argument, is answered as a tool result
      // too, so the assistant can correct the call.
      return tool_error(e.what());
    }
  }
  // Empty means no tool has this name, which the message layer can tell apart from a tool that
  // failed.
  return std::nullopt;
}

}  // namespace orbela::mcp
