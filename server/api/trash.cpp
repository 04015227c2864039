// /trash: list, restore an item, delete one for good, empty.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/account/trash.hpp"

namespace orbela::api {

namespace {

using http::Status;
namespace out = json_out;

// A trash item of a path: an unknown kind names no item.
domain::TrashKind path_kind(const http::RequestContext& ctx) {
  return ctx.path_choice<domain::TrashKind>("kind", domain::parseTrashKind);
}

}  // namespace

void register_trash_routes(http::Router& router, Services& services) {
  app::TrashOperations trash{services.store};

  router.get("/api/trash", [trash](http::RequestContext& ctx) {
    return answer(Status::ok, out::list(unwrap(trash.list(caller(ctx))), out::trash_item));
  });
  router.post("/api/trash/{kind}/{id}/restore", [trash](http::RequestContext& ctx) {
    unwrap(trash.restore(caller(ctx), path_kind(ctx), ctx.param("id")));
    return no_content();
  });
  router.del("/api/trash/{kind}/{id}", [trash](http::RequestContext& ctx) {
    unwrap(trash.purge(caller(ctx), path_kind(ctx), ctx.param("id")));
    return no_content();
  });
  router.del("/api/trash", [trash](http::RequestContext& ctx) {
    unwrap(trash.empty(caller(ctx)));
    return no_content();
  });
}

}  // namespace orbela::api
