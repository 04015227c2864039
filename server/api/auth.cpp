#include <boost/json.hpp>

#include "api/app.hpp"
#include "api/common.hpp"
#include "api/routes.hpp"

namespace orbela::api {

namespace {

using http::Status;
using Kind = auth::AuthError::Kind;

http::Response session_response(Status status, const auth::Session& s) {
  return http::json_response(status, boost::json::object{{"token", s.token},
                                                         {"refreshToken", s.refresh_token},
                                                         {"username", s.account.username},
                                                         {"onboardedAt", optional_string(s.account.onboarded_at)}});
}

[[noreturn]] void fail(const auth::AuthError& e) {
  switch (e.kind) {
    case Kind::invalid_field:
      throw http::Error(Status::bad_request, e.message);
    case Kind::taken:
    case Kind::conflict:
      throw http::Error(Status::conflict, e.message);
    case Kind::bad_credentials:
    case Kind::rejected:
      throw http::Error(Status::unauthorized, e.message);
    case Kind::rate_limited:
      break;  // answered by the caller with Retry-After
    case Kind::not_found:
    case Kind::unavailable:
      throw http::Error(Status::not_found, e.message);
    case Kind::internal:
      throw std::runtime_error(e.message);
  }
  throw std::logic_error("unhandled sign-in error");
}

template <typename T>
T unwrap_auth(auth::AuthResult<T> r) {
  if (!r) fail(r.error());
  if constexpr (!std::is_void_v<T>) return std::move(*r);
}

constexpr http::RouteOptions kPublic{.access = http::Access::anyone, .blocking = true};

}  // namespace

void register_auth_routes(http::Router& router, Services& services) {
  auto& auth = services.auth;

  router.post("/api/auth/register", [&auth](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto username = body.string("username");
    auto password = body.string("password");
    return session_response(Status::created, unwrap_auth(auth.register_account(username, password)));
  }, kPublic);

  router.post("/api/auth/login", [&auth](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto username = body.string("username");
    auto password = body.string("password");
    auto session = auth.login(username, password, ctx.client_address);
    if (!session && session.error().kind == Kind::rate_limited) {
      auto res = http::error_response(Status::too_many_requests, session.error().message);
      res.set(boost::beast::http::field::retry_after, std::to_string(session.error().retry_after));
      return res;
    }
    return session_response(Status::ok, unwrap_auth(std::move(session)));
  }, kPublic);

  // Anything this endpoint does not accept, a malformed body included, is a refused renewal (401).
  router.post("/api/auth/refresh", [&auth](http::RequestContext& ctx) {
    std::string token;
    try {
      token = ctx.body().string("refreshToken");
    } catch (const http::Error&) {
      throw http::Error(Status::unauthorized, "The session has ended. Sign in again.");
    }
    return session_response(Status::ok, unwrap_auth(auth.refresh(token)));
  }, kPublic);

  router.get("/api/auth/google", [&auth](http::RequestContext&) {
    auto id = auth.google_client_id();
    if (!id) throw http::Error(Status::not_found, "Google sign-in is not configured.");
    return http::json_response(Status::ok, boost::json::object{{"clientId", *id}});
  }, {.access = http::Access::anyone, .blocking = false});

  router.post("/api/auth/google", [&auth](http::RequestContext& ctx) {
    auto credential = ctx.body().string("credential");
    return session_response(Status::ok, unwrap_auth(auth.google_sign_in(credential)));
  }, kPublic);

  // The browser half of the desktop sign-in.
  router.post("/api/auth/google/app", [&auth](http::RequestContext& ctx) {
    auto body = ctx.body();
    auto credential = body.string("credential");
    auto challenge = body.string("challenge");
    unwrap_auth(auth.google_app_sign_in(credential, challenge));
    return http::empty_response(Status::no_content);
  }, kPublic);

  // The desktop half: the session, once, for the verifier whose challenge was recorded.
  router.post("/api/auth/app/redeem", [&auth](http::RequestContext& ctx) {
    auto verifier = ctx.body().string("verifier");
    return session_response(Status::ok, unwrap_auth(auth.redeem_app_sign_in(verifier)));
  }, kPublic);
}

}  // namespace orbela::api
