// /tags: list with counts, create, update, delete, and /tags/{id}/items: the live tasks and notes carrying a tag.
#include <algorithm>

#include "api/areas_shared.hpp"
#include "api/tasks_json.hpp"
#include "domain/lists.hpp"
#include "domain/records.hpp"
#include "store/tasks.hpp"

namespace orbela::api::areas {

namespace {

using http::Status;

// Serves a user's tags with their counts, and the tasks and notes that carry one tag. Writes go
// through one reader that merges the body with a starting name and kind and validates the pair
// before the store is called. The items route first has the store bring reminder tasks up to date,
// then reads the tagged records, and then works out each task's bindings for the caller's day. The
// listed tasks refer back to the records that were read, so those must stay alive until the JSON
// is built.
boost::json::object tag_json(const store::Tag& t) {
  return boost::json::object{
      {"id", t.id}, {"name", t.name}, {"kind", t.kind}, {"taskCount", t.taskCount}, {"noteCount", t.noteCount}};
}

boost::json::object note_json(const store::TaggedNote& n) {
  return boost::json::object{{"id", n.id},
                             {"text", n.text},
                             {"lifeRoleId", optional_id(n.lifeRoleId)},
                             {"projectId", optional_id(n.projectId)},
                             {"sortOrder", number(n.sortOrder)},
                             {"createdAt", n.createdAt},
                             {"updatedAt", n.updatedAt},
                             {"tagIds", string_array(n.tagIds)}};
}

// The tag's tasks in creation order, each with the bindings the role lists give it: an open task its stored
// bindings and the occurrences of its rules around today, a closed one its stored bindings.
std::vector<domain::ListedTask> listed_tasks(const std::vector<domain::Task>& tasks, domain::Date today) {
  // The same tasks and day go into both calls, and only the list kind differs, so the two results
  // can be joined into one list.
  auto open = domain::roleList(tasks, std::nullopt, domain::RoleListKind::Open, today, {}).goals;
  auto closed = domain::roleList(tasks, std::nullopt, domain::RoleListKind::Closed, today, {}).goals;
  std::vector<domain::ListedTask> all;
  all.reserve(open.size() + closed.size());
  std::move(open.begin(), open.end(), std::back_inserter(all));
  std::move(closed.begin(), closed.end(), std::back_inserter(all));
  // Compares the addresses of the tasks, not their contents, which restores the order of the input
  // vector. With open tasks at positions 0 and 2 and a closed one at 1, the joined list runs 0, 2,
  // 1 and is sorted to 0, 1, 2. This needs the entries to point into that one vector.
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.task < b.task; });
  return all;
}

domain::CheckedTag read_tag(const http::JsonBody& body, const std::string& name, std::optional<std::int64_t> kind) {
  const std::string new_name = body.has("name") ? body.string("name") : name;
  // A kind left out keeps the value passed in, while a kind sent without a value clears it. That
  // is why the parameter is itself optional.
  if (body.has("kind")) kind = body.optional_integer("kind");
  return check(domain::validateTag(new_name, kind));
}

}  // namespace

void register_tag_routes(http::Router& router, Services& services) {
  auto& store = services.store;

  router.get("/api/tags", [&store](http::RequestContext& ctx) {
    boost::json::array out;
    for (const auto& t : unwrap(store.areas().list_tags(ctx.user_id))) out.push_back(tag_json(t));
    return http::json_response(Status::ok, out);
  });

  router.post("/api/tags", [&store](http::RequestContext& ctx) {
    auto body = ctx.body();
    // Reading the name here makes it required on create; read_tag alone would fall back to the
    // name it was given.
    const auto tag = read_tag(body, body.string("name"), std::nullopt);
    return http::json_response(Status::created, tag_json(unwrap(store.areas().create_tag(ctx.user_id, tag))));
  });

  router.put("/api/tags/{id}", [&store](http::RequestContext& ctx) {
    const auto& id = ctx.param("id");
    auto body = ctx.body();
    const auto current = unwrap(store.areas().find_tag(ctx.user_id, id));
    // The stored name and kind are the starting values, so a body with only a name leaves the kind
    // as it was.
    const auto tag = read_tag(body, current.name, current.kind);
    return http::json_response(Status::ok, tag_json(unwrap(store.areas().update_tag(ctx.user_id, id, tag))));
  });

  router.del("/api/tags/{id}", [&store](http::RequestContext& ctx) {
    unwrap(store.areas().delete_tag(ctx.user_id, ctx.param("id")));
    return http::empty_response(Status::no_content);
  });

  router.get("/api/tags/{id}/items", [&store](http::RequestContext& ctx) {
    // Must run before tag_items, so that tasks it adds are already there to be read. It works from
    // the caller's date, as the bindings below do.
    unwrap(store.tasks().ensure_reminder_tasks(ctx.user_id, ctx.client_date));
    // Kept in a named variable because the entries from listed_tasks point into items.tasks while
    // the loop below runs.
    const auto items = unwrap(store.areas().tag_items(ctx.user_id, ctx.param("id")));
    boost::json::array tasks, notes;
    for (const auto& listed : listed_tasks(items.tasks, today(ctx))) {
      tasks.push_back(task_json(*listed.task, listed.done, listed.bindings));
    }
    for (const auto& n : items.notes) notes.push_back(note_json(n));
    return http::json_response(Status::ok, boost::json::object{{"tasks", std::move(tasks)}, {"notes", std::move(notes)}});
  });
}

}  // namespace orbela::api::areas
