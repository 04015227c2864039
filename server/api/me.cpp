// /me: the signed-in account and its signed-in devices.
#include "api/app.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/account/account.hpp"
#include "app/account/devices.hpp"

namespace orbela::api {

namespace {

boost::json::object device(const app::Device& d) {
  return boost::json::object{{"id", d.id},
                             {"createdAt", d.created_at},
                             {"renewedAt", d.renewed_at},
                             {"userAgent", d.user_agent},
                             {"current", d.current}};
}

}  // namespace

void register_me_routes(http::Router& router, Services& services) {
  app::AccountOperations accounts{services.store};
  app::DeviceOperations devices{services.store};

  router.get("/api/me", [accounts](http::RequestContext& ctx) {
    return answer(http::Status::ok, json_out::account(unwrap(accounts.signed_in_account(caller(ctx)))));
  });

  router.get("/api/me/sessions", [devices](http::RequestContext& ctx) {
    auto token = bearer_token(ctx.request).value_or("");
    return answer(http::Status::ok, json_out::list(unwrap(devices.list(caller(ctx), token)), device));
  });

  router.del("/api/me/sessions/{id}", [devices](http::RequestContext& ctx) {
    unwrap(devices.sign_out(caller(ctx), ctx.path_id("id")));
    return no_content();
  });
}

}  // namespace orbela::api
