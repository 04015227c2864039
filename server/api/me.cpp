// /me: the signed-in account.
#include "api/app.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/account/account.hpp"

namespace orbela::api {

void register_me_routes(http::Router& router, Services& services) {
  app::AccountOperations accounts{services.store};

  // The lambda holds its own copy of accounts, since the local one is gone when requests arrive. A
  // failed lookup throws from unwrap before any JSON is built.
  router.get("/api/me", [accounts](http::RequestContext& ctx) {
    return answer(http::Status::ok, json_out::account(unwrap(accounts.signed_in_account(caller(ctx)))));
  });
}

}  // namespace orbela::api
