// /tags: list with counts, create, update, delete, and /tags/{id}/items: the live tasks and notes carrying a tag.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/areas/areas.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace out = json_out;

// On create the name is read even if the body lacks it, which leaves a missing name to the body
// reader. On an update a field that was not sent stays unset in the changes.
app::TagChanges read_tag(const http::JsonFields& body, bool create) {
  app::TagChanges c;
  if (create || body.has("name")) c.name = body.string("name");
  if (body.has("kind")) c.kind = body.optional_integer("kind");
  return c;
}

}  // namespace

void register_tag_routes(http::Router& router, Services& services) {
  // Each handler captures its own copy of areas, because this local is gone by the time a request
  // arrives.
  app::AreaOperations areas{services.store};

  router.get("/api/tags", [areas](http::RequestContext& ctx) {
    return answer(Status::ok, out::list(unwrap(areas.list_tags(caller(ctx))), out::tag));
  });
  router.post("/api/tags", [areas](http::RequestContext& ctx) {
    const auto changes = read_tag(ctx.body(), true);
    return answer(Status::created, out::tag(unwrap(areas.create_tag(caller(ctx), changes))));
  });
  router.put("/api/tags/{id}", [areas](http::RequestContext& ctx) {
    // false makes the name optional, so a body with only a kind does not touch the name.
    const auto changes = read_tag(ctx.body(), false);
    return answer(Status::ok, out::tag(unwrap(areas.update_tag(caller(ctx), ctx.param("id"), changes))));
  });
  router.del("/api/tags/{id}", [areas](http::RequestContext& ctx) {
    unwrap(areas.delete_tag(caller(ctx), ctx.param("id")));
    return no_content();
  });
  router.get("/api/tags/{id}/items", [areas](http::RequestContext& ctx) {
    // One call yields both lists; the tasks and the notes are written by different writers into
    // one object.
    const auto items = unwrap(areas.tag_items(caller(ctx), ctx.param("id")));
    return answer(Status::ok, boost::json::object{{"tasks", out::listed_tasks(items.tasks.listed)},
                                                  {"notes", out::list(items.notes, out::note)}});
  });
}

}  // namespace orbela::api
