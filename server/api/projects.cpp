// /projects: list, create, update, reorder, delete.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/areas/areas.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace out = json_out;

// The six writable fields (a create: no description, no roles, not paused, started today, open).
app::ProjectChanges read_project(const http::JsonFields& body, bool create) {
  // Only keys present in the body are set, so {"isPaused": true} on an update fills isPaused and
  // leaves the other five untouched. On a create, name is read even when it is absent, which
  // leaves a missing name to the reader's own rules.
  app::ProjectChanges c;
  if (create || body.has("name")) c.name = body.string("name");
  if (body.has("description")) c.description = body.optional_string("description");
  if (body.has("roleIds")) c.roleIds = body.strings("roleIds");
  if (body.has("isPaused")) c.isPaused = body.boolean("isPaused");
  if (body.has("startedAt")) c.startedAt = body.string("startedAt");
  if (body.has("completedAt")) c.completedAt = body.optional_string("completedAt");
  return c;
}

}  // namespace

void register_project_routes(http::Router& router, Services& services) {
  // Each handler below captures its own copy, as this local ends with the function.
  app::AreaOperations areas{services.store};

  router.get("/api/projects", [areas](http::RequestContext& ctx) {
    return answer(Status::ok, out::list(unwrap(areas.list_projects(caller(ctx))), out::project));
  });
  router.post("/api/projects", [areas](http::RequestContext& ctx) {
    // The changes are read in full before the store is asked to create anything.
    const auto changes = read_project(ctx.body(), true);
    return answer(Status::created, out::project(unwrap(areas.create_project(caller(ctx), changes))));
  });
  // This path also has the shape of /api/projects/{id} below, so "reorder" must not be taken for
  // an id.
  router.put("/api/projects/reorder", [areas](http::RequestContext& ctx) {
    const auto ids = ctx.body().strings("ids");
    // Unwrapped for its error alone; without this a failed reorder would still answer as a
    // success.
    unwrap(areas.reorder_projects(caller(ctx), ids));
    return no_content();
  });
  router.put("/api/projects/{id}", [areas](http::RequestContext& ctx) {
    const auto changes = read_project(ctx.body(), false);
    return answer(Status::ok, out::project(unwrap(areas.update_project(caller(ctx), ctx.param("id"), changes))));
  });
  router.del("/api/projects/{id}", [areas](http::RequestContext& ctx) {
    // As with reorder, unwrap is what lets a failed delete reach the client.
    unwrap(areas.delete_project(caller(ctx), ctx.param("id")));
    return no_content();
  });
}

}  // namespace orbela::api
