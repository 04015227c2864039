// /auth: sign-up, sign-in, session renewal and sign-out, Google sign-in and the desktop sign-in handshake.
#include "api/pipeline.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/account/devices.hpp"
#include "app/auth/sessions.hpp"

namespace orbela::api {

namespace {

using http::Status;

struct GoogleChoice {
  std::string message;
};

http::Response choice_answer(const GoogleChoice& choice) {
  return answer(Status::conflict, boost::json::object{{"error", choice.message}, {"field", "replacePassword"}});
}
namespace out = json_out;

constexpr http::RouteOptions kPublic{.access = http::Access::anyone, .blocking = true};
// The conflict of a Google sign-in that met a password account names its way out: `replacePassword`.
template <typename T>
T unwrap_google(app::Result<T> result) {
  if (!result && result.error().field == "replacePassword") {
    throw GoogleChoice{result.error().message};
  }
  return unwrap(std::move(result));
}

// For the two handlers that take a password, register and login. The extra flag marks their
// hashing work, for which Services can supply a pool apart from the workers.
constexpr http::RouteOptions kPassword{.access = http::Access::anyone, .blocking = true, .hashes_password = true};

}  // namespace

void register_auth_routes(http::Router& router, Services& services) {
  app::SessionOperations sessions{services.auth};
  app::DeviceOperations devices{services.store};
  // A session handed out, with the device it went to noted on its chain.
  auto issued = [devices](http::RequestContext& ctx, const auth::Session& session) {
    unwrap(devices.note(session.refresh_token, ctx.request[boost::beast::http::field::user_agent]));
    return out::session(session);
  };

  router.post("/api/auth/register", [sessions, issued](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto username = body.string("username");
    auto password = body.string("password");
    return answer(Status::created, issued(ctx, unwrap(sessions.register_account(username, password, ctx.client_address))));
  }, kPassword);

  router.post("/api/auth/login", [sessions, issued](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto username = body.string("username");
    auto password = body.string("password");
    return answer(Status::ok, issued(ctx, unwrap(sessions.login(username, password, ctx.client_address))));
  }, kPassword);

  // Anything this endpoint does not accept, a malformed body included, is a refused renewal (401).
  router.post("/api/auth/refresh", [sessions, issued](http::RequestContext& ctx) {
    std::string token;
    try {
      token = ctx.body().string("refreshToken");
    } catch (const http::Error&) {
      throw http::Error(Status::unauthorized, "The session has ended. Sign in again.");
    }
    return answer(Status::ok, issued(ctx, unwrap(sessions.refresh(token))));
  }, kPublic);

  // Signs out the chain of a refresh token, or with `everywhere` every chain of its account. Answers 204 for any
  // token: an unknown one has nothing left to end.
  router.post("/api/auth/logout", [devices](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto token = body.string("refreshToken");
    auto everywhere = body.optional_boolean("everywhere").value_or(false);
    unwrap(devices.logout(token, everywhere, ctx.now));
    return no_content();
  }, kPublic);

  router.get("/api/auth/google", [sessions](http::RequestContext&) {
    return answer(Status::ok, boost::json::object{{"clientId", unwrap(sessions.google_client_id())}});
  }, {.access = http::Access::anyone, .blocking = false});

  // A password account of the same address is a 409 (field `replacePassword`) unless the body sets
  // `replacePassword`: the Google identity then takes the account over, revoking its password and sessions.
  router.post("/api/auth/google", [sessions, issued](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto credential = body.string("credential");
    bool replace = body.optional_boolean("replacePassword").value_or(false);
    try {
      return answer(Status::ok, issued(ctx, unwrap_google(sessions.google_sign_in(credential, replace))));
    } catch (const GoogleChoice& choice) {
      return choice_answer(choice);
    }
  }, kPublic);

  // Links Google to the signed-in account: how a password account's owner adds Google sign-in.
  router.post("/api/me/google", [sessions](http::RequestContext& ctx) {
    auto credential = ctx.body().string("credential");
    return answer(Status::ok, out::account(unwrap(sessions.link_google(ctx.user_id, credential))));
  }, {.access = http::Access::signed_in, .blocking = true});

  // The browser half of the desktop sign-in: recorded once per challenge; answers the one-time code.
  router.post("/api/auth/google/app", [sessions](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto credential = body.string("credential");
    auto challenge = body.string("challenge");
    bool replace = body.optional_boolean("replacePassword").value_or(false);
    try {
      auto code = unwrap_google(sessions.google_app_sign_in(credential, challenge, replace));
      return answer(Status::ok, boost::json::object{{"code", code}});
    } catch (const GoogleChoice& choice) {
      return choice_answer(choice);
    }
  }, kPublic);

  // The desktop half: the session, once, for the verifier whose challenge was recorded and its code.
  router.post("/api/auth/app/redeem", [sessions, issued](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto verifier = body.string("verifier");
    auto code = body.optional_string("code").value_or("");
    return answer(Status::ok, issued(ctx, unwrap(sessions.redeem_app_sign_in(verifier, code, ctx.client_address))));
  }, kPublic);
}

}  // namespace orbela::api
