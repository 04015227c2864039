// Routes of notes and dates (anniversaries) with their hidden years.
//
// Notes carry the client's UUID: a create that repeats an id the user already has answers the stored note, so a
// write retried after a lost answer never makes a second one. Dates list their reminder tasks after the service
// has created the ones that are due.
#include <boost/json.hpp>

#include "api/app.hpp"
#include "api/common.hpp"
#include "api/notes_json.hpp"
#include "api/routes.hpp"
#include "domain/date.hpp"
#include "domain/records.hpp"
#include "domain/reminders.hpp"
#include "domain/text.hpp"
#include "store/notes.hpp"
#include "store/tasks.hpp"

namespace orbela::api {

namespace {

namespace json = boost::json;
using http::Status;
using namespace notes_json;

json::object note_json(const store::Note& n) {
  return json::object{{"id", n.id},
                      {"text", n.text},
                      {"lifeRoleId", nullable(n.life_role_id)},
                      {"projectId", nullable(n.project_id)},
                      {"sortOrder", number(n.sort_order)},
                      {"createdAt", n.created_at},
                      {"updatedAt", n.updated_at},
                      {"tagIds", strings(n.tag_ids)}};
}

// The note fields of a create or an update; a field left out is left unset (an update keeps it).
store::NoteWrite read_note(const Fields& body) {
  store::NoteWrite w;
  domain::NoteFields f;
  if (body.has("text")) f.text = body.string("text");
  auto role = body.optional_string("lifeRoleId");
  auto project = body.optional_string("projectId");
  f.lifeRoleId = role;
  f.projectId = project;
  auto sort = body.optional_number("sortOrder");
  f.sortOrder = sort.value_or(0);
  auto tags = body.optional_strings("tagIds");
  if (tags) f.tagIds = *tags;
  f = checked(domain::validateNote(std::move(f)));

  if (body.has("text")) w.text = f.text;
  if (body.has("lifeRoleId")) w.life_role_id = f.lifeRoleId;
  if (body.has("projectId")) w.project_id = f.projectId;
  if (sort) w.sort_order = f.sortOrder;
  if (tags) w.tag_ids = f.tagIds;
  return w;
}

// A note id of a path: a UUID, or no such note.
std::string note_path_id(const std::string& text) {
  auto id = domain::requireNoteId(text);
  if (!id) throw http::Error(Status::not_found, "Not found.");
  return *id;
}

json::object anniversary_json(const domain::Anniversary& a) {
  json::array tasks;
  for (const auto& t : a.tasks) {
    tasks.push_back(json::object{{"id", nullable(t.id)},
                                 {"leadDays", t.leadDays},
                                 {"text", t.text},
                                 {"priority", t.priority},
                                 {"sortOrder", number(t.sortOrder)}});
  }
  json::array hidden;
  for (int y : a.hiddenYears) hidden.emplace_back(y);
  json::value year = nullptr;
  if (a.year) year = *a.year;
  return json::object{{"id", a.id},
                      {"title", a.title},
                      {"month", a.month},
                      {"day", a.day},
                      {"year", year},
                      {"kind", static_cast<int>(a.kind)},
                      {"note", nullable(a.note)},
                      {"sortOrder", number(a.sortOrder)},
                      {"lifeRoleId", nullable(a.lifeRoleId)},
                      {"tasks", std::move(tasks)},
                      {"hiddenYears", std::move(hidden)}};
}

// The writable form of a date (hiddenYears, when sent, are ignored: they have their own endpoints).
domain::Anniversary read_anniversary(const Fields& body) {
  domain::AnniversaryRequest req;
  req.title = body.string("title");
  req.month = body.integer("month");
  req.day = body.integer("day");
  req.year = body.optional_integer("year");
  req.kind = body.optional_integer("kind").value_or(0);
  req.note = body.optional_string("note");
  req.sortOrder = body.optional_number("sortOrder").value_or(0);
  req.lifeRoleId = body.optional_string("lifeRoleId");
  for (const auto& t : body.objects("tasks")) {
    domain::ReminderTaskRequest r;
    r.id = t.optional_string("id");
    r.leadDays = t.integer("leadDays");
    r.text = t.optional_string("text").value_or("");
    r.priority = t.optional_integer("priority").value_or(0);
    r.sortOrder = t.optional_number("sortOrder").value_or(0);
    req.tasks.push_back(std::move(r));
  }
  return checked(domain::validateAnniversary(req));
}

// Store errors of date writes: a role the user does not have is the request's fault.
template <typename T>
T unwrap_date(store::Result<T> r) {
  if (!r && r.error().kind == store::StoreError::Kind::not_found && r.error().message == store::kUnknownRole)
    refuse(store::kUnknownRole, "names no role of yours.");
  return unwrap(std::move(r));
}

int path_year(const std::string& text) {
  std::int64_t y = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), y);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) refuse("year", "must be a year.");
  return checked(domain::requireHiddenYear(y));
}

}  // namespace

void register_note_routes(http::Router& router, Services& services) {
  auto& store = services.store;

  router.get("/api/notes", [&store](http::RequestContext& ctx) {
    json::array list;
    for (const auto& n : unwrap(store.notes().list_notes(ctx.user_id))) list.push_back(note_json(n));
    return http::json_response(Status::ok, list);
  });

  router.post("/api/notes", [&store](http::RequestContext& ctx) {
    auto body = ctx.body();
    Fields fields(body.object(), "");
    auto id = checked(domain::requireNoteId(fields.string("id")));
    auto write = read_note(fields);
    auto result = unwrap(store.notes().create_note(ctx.user_id, id, write));
    return http::json_response(result.created ? Status::created : Status::ok, note_json(result.note));
  });

  router.put("/api/notes/{id}", [&store](http::RequestContext& ctx) {
    auto id = note_path_id(ctx.param("id"));
    auto body = ctx.body();
    auto write = read_note(Fields(body.object(), ""));
    return http::json_response(Status::ok, note_json(unwrap(store.notes().update_note(ctx.user_id, id, write))));
  });

  router.del("/api/notes/{id}", [&store](http::RequestContext& ctx) {
    auto id = note_path_id(ctx.param("id"));
    unwrap(store.notes().delete_note(ctx.user_id, id));
    return http::empty_response(Status::no_content);
  });

  router.get("/api/anniversaries", [&store](http::RequestContext& ctx) {
    unwrap(store.tasks().ensure_reminder_tasks(ctx.user_id, ctx.client_date));
    json::array list;
    for (const auto& a : unwrap(store.notes().list_anniversaries(ctx.user_id))) list.push_back(anniversary_json(a));
    return http::json_response(Status::ok, list);
  });

  router.post("/api/anniversaries", [&store](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto a = read_anniversary(Fields(body.object(), ""));
    return http::json_response(Status::created,
                               anniversary_json(unwrap_date(store.notes().create_anniversary(ctx.user_id, a))));
  });

  router.put("/api/anniversaries/{id}", [&store](http::RequestContext& ctx) {
    auto id = path_id(ctx.param("id"));
    auto body = ctx.body();
    auto a = read_anniversary(Fields(body.object(), ""));
    return http::json_response(Status::ok,
                               anniversary_json(unwrap_date(store.notes().update_anniversary(ctx.user_id, id, a))));
  });

  router.del("/api/anniversaries/{id}", [&store](http::RequestContext& ctx) {
    auto id = path_id(ctx.param("id"));
    unwrap(store.notes().delete_anniversary(ctx.user_id, id));
    return http::empty_response(Status::no_content);
  });

  router.put("/api/anniversaries/{id}/hidden/{year}", [&store](http::RequestContext& ctx) {
    auto id = path_id(ctx.param("id"));
    auto year = path_year(ctx.param("year"));
    unwrap(store.notes().set_year_hidden(ctx.user_id, id, year, true));
    return http::empty_response(Status::no_content);
  });

  router.del("/api/anniversaries/{id}/hidden/{year}", [&store](http::RequestContext& ctx) {
    auto id = path_id(ctx.param("id"));
    auto year = path_year(ctx.param("year"));
    unwrap(store.notes().set_year_hidden(ctx.user_id, id, year, false));
    return http::empty_response(Status::no_content);
  });
}

}  // namespace orbela::api
