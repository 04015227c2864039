// /projects: list, create, update, reorder, delete.
#include "api/areas_shared.hpp"
#include "domain/records.hpp"

namespace orbela::api::areas {

namespace {

using http::Status;

// The six writable fields. A field left out keeps its current value (an update) or its default (a create:
// no description, no roles, not paused, started today, open).
domain::CheckedProject read_project(const http::JsonBody& body, domain::ProjectFields current) {
  // Name, roleIds, isPaused and startedAt can be replaced but not cleared by sending no value;
  // description and completedAt are optional and can be.
  if (body.has("name")) current.name = body.string("name");
  if (body.has("description")) current.description = body.optional_string("description");
  // The sent list replaces the whole set of roles; it is not merged with the current one. An empty
  // array therefore removes them all.
  if (body.has("roleIds")) current.roleIds = id_list(body.array("roleIds"), "roleIds");
  if (body.has("isPaused")) current.isPaused = body.boolean("isPaused");
  if (body.has("startedAt")) current.startedAt = body.string("startedAt");
  if (body.has("completedAt")) current.completedAt = body.optional_string("completedAt");
  // Validation sees the merged project, so a new value is checked alongside the ones that were
  // kept.
  return check(domain::validateProject(current));
}

}  // namespace

void register_project_routes(http::Router& router, Services& services) {
  auto& store = services.store;

  router.get("/api/projects", [&store](http::RequestContext& ctx) {
    boost::json::array out;
    for (const auto& p : unwrap(store.areas().list_projects(ctx.user_id))) out.push_back(project_json(p));
    return http::json_response(Status::ok, out);
  });

  router.post("/api/projects", [&store](http::RequestContext& ctx) {
    auto body = ctx.body();
    if (!body.has("name")) body.string("name");  // answers "name is required."
    domain::ProjectFields fresh;
    // The default must be in place before read_project runs, which overwrites it when the body has
    // its own startedAt. The day is the caller's, not the server's.
    fresh.startedAt = ctx.client_date;
    const auto project = read_project(body, fresh);
    return http::json_response(Status::created,
                               project_json(unwrap_checked(store.areas().create_project(ctx.user_id, project))));
  });

  // This path also fits the pattern /api/projects/{id} used by the update below. If that route
  // took the request, "reorder" would be looked up as a project id.
  router.put("/api/projects/reorder", [&store](http::RequestContext& ctx) {
    auto body = ctx.body();
    const auto ids = id_list(body.array("ids"), "ids");
    // Nothing is sent back, yet the result must be unwrapped so that a refused or failed reorder
    // does not answer 204.
    unwrap_checked(store.areas().reorder_projects(ctx.user_id, ids));
    return http::empty_response(Status::no_content);
  });

  router.put("/api/projects/{id}", [&store](http::RequestContext& ctx) {
    const auto& id = ctx.param("id");
    auto body = ctx.body();
    const auto current = unwrap(store.areas().find_project(ctx.user_id, id));
    // The order here must match the members of ProjectFields. Description and completedAt are both
    // optional strings, so exchanging them would compile and go unnoticed.
    const auto project = read_project(body, domain::ProjectFields{current.name, current.description, current.roleIds,
                                                                  current.isPaused, current.startedAt,
                                                                  current.completedAt});
    return http::json_response(Status::ok,
                               project_json(unwrap_checked(store.areas().update_project(ctx.user_id, id, project))));
  });

  router.del("/api/projects/{id}", [&store](http::RequestContext& ctx) {
    // The user id goes with the project id, so the store can limit the delete to the caller's own
    // projects.
    unwrap(store.areas().delete_project(ctx.user_id, ctx.param("id")));
    return http::empty_response(Status::no_content);
  });
}

}  // namespace orbela::api::areas
