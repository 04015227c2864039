/*
 * Registers GET /api/ping, which answers {"ok": true} to anyone, on the thread that matched the
 * route.
 */
#include "api/pipeline.hpp"
#include "api/routes.hpp"

namespace orbela::api {

void register_ping_routes(http::Router& router, Services&) {
  router.get("/api/ping", [](http::RequestContext&) {
    return http::json_response(http::Status::ok, boost::json::object{{"ok", true}});
  }, {.access = http::Access::anyone, .blocking = false});
}

}  // namespace orbela::api
