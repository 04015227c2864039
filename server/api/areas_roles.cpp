// /roles: list (optionally those that existed in a week), create, update, delete. Each role carries the
// summaries of its live projects. The task lists under /roles/{id}/goals live with the tasks.
#include "api/areas_shared.hpp"
#include "domain/records.hpp"

namespace orbela::api::areas {

namespace {

using http::Status;

boost::json::object role_json(const store::Role& r) {
  boost::json::array projects;
  for (const auto& p : r.projects) {
    projects.push_back(boost::json::object{{"id", p.id},
                                           {"name", p.name},
                                           {"roleIds", string_array(p.roleIds)},
                                           {"isPaused", p.isPaused},
                                           {"startedAt", p.startedAt},
                                           {"completedAt", optional_string(p.completedAt)},
                                           {"sortOrder", number(p.sortOrder)}});
  }
  return boost::json::object{{"id", r.id},
                             {"name", r.name},
                             {"iconName", r.iconName},
                             {"color", r.color},
                             {"description", optional_string(r.description)},
                             {"projects", std::move(projects)}};
}

// The fields of a role write. A field left out keeps its current value (an update) or its default (a create).
// `projects` is not read: a project's roles are written through /projects.
domain::CheckedRole read_role(const http::JsonBody& body, domain::RoleFields current) {
  if (body.has("name")) current.name = body.string("name");
  if (body.has("iconName")) current.iconName = body.optional_string("iconName").value_or("");
  if (body.has("color")) current.color = body.optional_string("color").value_or("");
  if (body.has("description")) current.description = body.optional_string("description");
  return check(domain::validateRole(current));
}

}  // namespace

void register_role_routes(http::Router& router, Services& services) {
  auto& store = services.store;

  router.get("/api/roles", [&store](http::RequestContext& ctx) {
    std::optional<std::string> created_by;
    if (auto week = ctx.query("activeFor")) {
      const auto monday = check(domain::parseWeekKey(*week, "activeFor"));
      created_by = domain::sundayOf(monday).key();
    }
    boost::json::array out;
    for (const auto& r : unwrap(store.areas().list_roles(ctx.user_id, created_by))) out.push_back(role_json(r));
    return http::json_response(Status::ok, out);
  });

  router.post("/api/roles", [&store](http::RequestContext& ctx) {
    auto body = ctx.body();
    if (!body.has("name")) body.string("name");  // answers "name is required."
    const auto role = read_role(body, domain::RoleFields{});
    return http::json_response(Status::created,
                               role_json(unwrap(store.areas().create_role(ctx.user_id, role, ctx.client_date))));
  });

  router.put("/api/roles/{id}", [&store](http::RequestContext& ctx) {
    const auto& id = ctx.param("id");
    auto body = ctx.body();
    const auto current = unwrap(store.areas().find_role(ctx.user_id, id));
    const auto role =
        read_role(body, domain::RoleFields{current.name, current.iconName, current.color, current.description});
    return http::json_response(Status::ok, role_json(unwrap(store.areas().update_role(ctx.user_id, id, role))));
  });

  router.del("/api/roles/{id}", [&store](http::RequestContext& ctx) {
    unwrap(store.areas().delete_role(ctx.user_id, ctx.param("id")));
    return http::empty_response(Status::no_content);
  });
}

}  // namespace orbela::api::areas
