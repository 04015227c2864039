// /ambitions (goals and dreams): list, create, update, delete.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/areas/areas.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace out = json_out;

// The eight writable fields (a create: an untitled goal with nothing else set).
app::AmbitionChanges read_ambition(const http::JsonFields& body) {
  app::AmbitionChanges c;
  // has() keeps an absent title apart from one that was sent without a value: the first leaves the
  // member untouched, the second makes it an empty string.
  if (body.has("title")) c.title = body.optional_string("title").value_or("");
  if (body.has("stage")) c.stage = body.integer("stage");
  // Each pair ties a JSON name to the address of its member in `c`, so these six optional texts
  // share one rule. A new text field needs only another pair here.
  for (auto [field, value] : {std::pair{"description", &c.description}, std::pair{"deadline", &c.deadline},
                              std::pair{"outcome", &c.outcome}, std::pair{"obstacle", &c.obstacle},
                              std::pair{"plan", &c.plan}, std::pair{"lifeRoleId", &c.lifeRoleId}}) {
    if (body.has(field)) *value = body.optional_string(field);
  }
  return c;
}

}  // namespace

void register_ambition_routes(http::Router& router, Services& services) {
  // The handlers run long after this function has returned, so each captures its own copy of
  // `areas`; a reference to the local would dangle.
  app::AreaOperations areas{services.store};

  router.get("/api/ambitions", [areas](http::RequestContext& ctx) {
    return answer(Status::ok, out::list(unwrap(areas.list_ambitions(caller(ctx))), out::ambition));
  });
  router.post("/api/ambitions", [areas](http::RequestContext& ctx) {
    const auto changes = read_ambition(ctx.body());
    return answer(Status::created, out::ambition(unwrap(areas.create_ambition(caller(ctx), changes))));
  });
  router.put("/api/ambitions/{id}", [areas](http::RequestContext& ctx) {
    // The body is read before the store is touched, so a malformed one ends the request with
    // nothing written. Create and update share this reader, and the fields left out stay at the
    // defaults of AmbitionChanges.
    const auto changes = read_ambition(ctx.body());
    return answer(Status::ok, out::ambition(unwrap(areas.update_ambition(caller(ctx), ctx.param("id"), changes))));
  });
  router.del("/api/ambitions/{id}", [areas](http::RequestContext& ctx) {
    unwrap(areas.delete_ambition(caller(ctx), ctx.param("id")));
    return no_content();
  });
}

}  // namespace orbela::api
