// /me: the signed-in account, its password, its deletion and its signed-in devices.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/account/account.hpp"
#include "app/account/credentials.hpp"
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

// A refusal about one field of the body answers that field with its sentence ({"error", "field"}), so that a form
// can show it at the field; any other failure answers as usual.
http::Response answer_or_refusal(const app::Result<void>& result) {
  if (result) return no_content();
  const auto& e = result.error();
  if (!e.field.empty() && (e.kind == app::Error::Kind::invalid || e.kind == app::Error::Kind::conflict)) {
    auto status = e.kind == app::Error::Kind::invalid ? http::Status::bad_request : http::Status::conflict;
    return answer(status, boost::json::object{{"error", e.message}, {"field", e.field}});
  }
  throw_answer(e);
}

}  // namespace

void register_me_routes(http::Router& router, Services& services) {
  app::AccountOperations accounts{services.store};
  app::DeviceOperations devices{services.store};

  router.get("/api/me", [accounts](http::RequestContext& ctx) {
    return answer(http::Status::ok, json_out::account(unwrap(accounts.signed_in_account(caller(ctx)))));
  });

  app::CredentialOperations credentials{services.store, services.auth};
  constexpr http::RouteOptions kChecksPassword{.access = http::Access::signed_in, .blocking = true,
                                               .hashes_password = true};

  // Every other session of the account ends; the caller's own stays.
  router.put("/api/me/password", [credentials](http::RequestContext& ctx) {
    auto body = ctx.body();
    // A missing field is an empty one, refused at that field like any other.
    auto current = body.optional_string("currentPassword").value_or("");
    auto next = body.optional_string("newPassword").value_or("");
    auto own = app::session_of(bearer_token(ctx.request).value_or(""));
    return answer_or_refusal(credentials.change_password(caller(ctx), current, next, own, ctx.client_address));
  }, kChecksPassword);

  // The account with everything it holds, once its password (or, without one, a fresh Google sign-in) proves the
  // caller is its owner.
  router.del("/api/me", [credentials](http::RequestContext& ctx) {
    auto body = ctx.body();
    app::DeletionProof proof{body.optional_string("password"), body.optional_string("googleCredential")};
    return answer_or_refusal(credentials.delete_account(caller(ctx), proof, ctx.client_address));
  }, kChecksPassword);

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
