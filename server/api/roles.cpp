// /roles: list (optionally those that existed in a week), create, update, delete. Each role carries the
// summaries of its live projects. The task lists under /roles/{id}/goals live with the tasks.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/areas/areas.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace out = json_out;

// The fields of a role write. `projects` is not read: a project's roles are written through /projects.
app::RoleChanges read_role(const http::JsonFields& body, bool create) {
  app::RoleChanges c;
  if (create || body.has("name")) c.name = body.string("name");
  if (body.has("iconName")) c.iconName = body.optional_string("iconName").value_or("");
  if (body.has("color")) c.color = body.optional_string("color").value_or("");
  if (body.has("description")) c.description = body.optional_string("description");
  return c;
}

}  // namespace

void register_role_routes(http::Router& router, Services& services) {
  app::AreaOperations areas{services.store};

  router.get("/api/roles", [areas](http::RequestContext& ctx) {
    std::optional<domain::Date> week;
    if (auto key = ctx.query("activeFor")) week = http::checked(domain::parseWeekKey(*key, "activeFor"));
    return answer(Status::ok, out::list(unwrap(areas.list_roles(caller(ctx), week)), out::role));
  });
  router.post("/api/roles", [areas](http::RequestContext& ctx) {
    const auto changes = read_role(ctx.body(), true);
    return answer(Status::created, out::role(unwrap(areas.create_role(caller(ctx), changes))));
  });
  router.put("/api/roles/{id}", [areas](http::RequestContext& ctx) {
    const auto changes = read_role(ctx.body(), false);
    return answer(Status::ok, out::role(unwrap(areas.update_role(caller(ctx), ctx.param("id"), changes))));
  });
  router.del("/api/roles/{id}", [areas](http::RequestContext& ctx) {
    unwrap(areas.delete_role(caller(ctx), ctx.param("id")));
    return no_content();
  });
}

}  // namespace orbela::api
