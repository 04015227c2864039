#include "api/app.hpp"
#include "api/common.hpp"
#include "api/routes.hpp"

namespace orbela::api {

void register_me_routes(http::Router& router, Services& services) {
  router.get("/api/me", [&services](http::RequestContext& ctx) {
    auto account = services.store.find_account(ctx.user_id);
    // A valid token for an account that no longer exists is no sign-in at all.
    if (!account && account.error().kind == store::StoreError::Kind::not_found)
      throw http::Error(http::Status::unauthorized, "Sign in to continue.");
    auto a = unwrap(std::move(account));
    return http::json_response(http::Status::ok, boost::json::object{{"username", a.username},
                                                                     {"onboardedAt", optional_string(a.onboarded_at)}});
  });
}

}  // namespace orbela::api
