/*
 * Takes each request from the server and sends it down one of several paths: CalDAV, a CORS
 * preflight, the API or the static web build. API requests pass through dispatch_api, which
 * matches the route, settles the account and the caller's day, tries to answer 304, and picks the
 * thread for the handler. Answers leave through the respond callback, and finish adds the headers
 * shared by API and web answers. The request is held by a shared pointer, since work posted to
 * another thread outlives the call that started it.
 */
#include "api/pipeline.hpp"

#include <boost/asio/post.hpp>

#include <cstdio>
#include <ctime>

#include "api/conditional.hpp"
#include "api/error_answer.hpp"
#include "api/routes.hpp"
#include "api/today.hpp"
#include "http/compression.hpp"
#include "domain/date.hpp"
#include "store/clock.hpp"

namespace orbela::api {

namespace bhttp = boost::beast::http;
using http::Response;
using http::Status;

// The scheme is matched in any letter case and extra spaces before the token are skipped, so
// "bearer   abc" gives "abc". The result is a view into the request's header, so it must not
// outlive req.
std::optional<std::string_view> bearer_token(const http::Request& req) {
  std::string_view value = req[bhttp::field::authorization];
  // Seven is the length of "Bearer" plus one space; this check keeps the loop and value[6] below
  // within bounds.
  if (value.size() < 7) return std::nullopt;
  for (std::size_t i = 0; i < 6; ++i) {
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(value[i])) != "bearer"[i]) return std::nullopt;
  }
  if (value[6] != ' ') return std::nullopt;
  value.remove_prefix(7);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  // A header of the scheme and spaces alone counts as having no token.
  if (value.empty()) return std::nullopt;
  return value;
}

namespace {

// HTTP wants a 401 to name the scheme to use, hence the WWW-Authenticate header.
Response unauthorized() {
  Response res = http::error_response(Status::unauthorized, "Sign in to continue.");
  res.set(bhttp::field::www_authenticate, "Bearer");
  return res;
}

// Turns a handler's exception into a response, so the caller can always go on to respond. An
// http::Error keeps its own answer; for other standard exceptions the detail goes to stderr and
// the client gets a generic 500.
Response run_handler(const http::Route& route, http::RequestContext& ctx) {
  try {
    return route.handler(ctx);
  } catch (const http::Error& e) {
    return http::error_response(e);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orbela-server: %s %s failed: %s\n", std::string(bhttp::to_string(ctx.request.method())).c_str(),
                 route.pattern.c_str(), e.what());
    return http::error_response(Status::internal_server_error, "Internal error.");
  }
}

}  // namespace

// The order of steps matters: services_ is this object's own copy, and its pointers are filled in
// before the routes see it. Handlers and services_.cors refer to members of this object, so a
// Pipeline must stay at one address while its routes are in use.
Pipeline::Pipeline(Services services, boost::asio::thread_pool& workers, std::vector<std::string> allowed_origins,
         const std::optional<std::filesystem::path>& web_root)
    : services_(services), workers_(workers), cors_(allowed_origins) {
  if (web_root) static_ = std::make_unique<http::StaticFiles>(*web_root);
  // services_.calendars is a plain pointer, so own_calendars_ keeps the fallback alive. It is
  // declared before dav_, and so is destroyed after the handler that uses it.
  if (!services_.calendars) {
    own_calendars_ = app::make_calendar_operations(services_.store);
    services_.calendars = own_calendars_.get();
  }
  dav_ = std::make_unique<dav::Handler>(*services_.calendars, [] { return store::now_seconds(); });
  services_.cors = &cors_;
  services_.workers = &workers_;
  // Comes last, so that registration finds the cors, workers and calendars pointers already set.
  register_routes(router_, services_);
}

// With api set, the answer is also marked no-store, unless a Cache-Control is already there, and
// offered for compression. Static files and the plain 404s pass false and get the CORS step alone.
Response Pipeline::finish(const http::Request& req, Response res, bool api) const {
  cors_.decorate(req, res);
  if (api) {
    if (!res.count(bhttp::field::cache_control)) res.set(bhttp::field::cache_control, "no-store");
    http::compress_answer(req, res);
  }
  return res;
}

// Keeps three failures apart: a missing account is nullopt and ends as a 401, an unavailable store
// is thrown as an HTTP error, and anything else becomes a runtime_error, which dispatch answers
// with a 500.
std::optional<std::int64_t> Pipeline::account_version(std::int64_t user_id) const {
  auto version = services_.store.data_version(user_id);
  if (version) return *version;
  if (version.error().kind == store::StoreError::Kind::unavailable) throw http_error(app::from_store(version.error()));
  if (version.error().kind != store::StoreError::Kind::not_found) {
    throw std::runtime_error("reading the data version: " + version.error().message);
  }
  return std::nullopt;
}

// The order of the checks decides who answers. CalDAV paths come before the preflight check, so an
// OPTIONS request under them reaches the DAV handler and not the CORS code.
void Pipeline::dispatch(http::Request&& request, const http::Peer& peer, http::Respond respond) {
  // Shared, because the posted lambdas need the request after this function returns; path is a
  // view into it.
  auto req = std::make_shared<http::Request>(std::move(request));
  std::string_view path = http::target_path(req->target());
  if (dav::handles(path)) {
    return boost::asio::post(workers_, [this, req, respond = std::move(respond)] {
      Response res;
      try {
        res = dav_->handle(*req);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "orbela-server: %s failed: %s\n", std::string(req->target()).c_str(), e.what());
        res = http::error_response(Status::internal_server_error, "Internal error.");
      }
      // CalDAV answers don't go through finish, so they get the no-store default and compression
      // here, without the CORS step.
      if (!res.count(bhttp::field::cache_control)) res.set(bhttp::field::cache_control, "no-store");
      http::compress_answer(*req, res);
      respond(std::move(res));
    });
  }
  // Nothing under /.well-known/ is a page of the app.
  if (path.starts_with("/.well-known/")) return respond(finish(*req, http::error_response(Status::not_found, "Not found."), false));
  if (http::Cors::is_preflight(*req)) return respond(cors_.preflight(*req));
  if (path == "/api" || path.starts_with("/api/")) {
    auto api = [this](std::shared_ptr<http::Request> r, const http::Peer& from, http::Respond answer, bool on_worker) {
      try {
        dispatch_api(r, from, answer, on_worker);  // copies: the catch below still answers with them
      } catch (const http::Error& e) {
        answer(finish(*r, http::error_response(e), true));
      } catch (const std::exception& e) {
        // Only the dispatcher's own reads get here (the version read); handlers' failures are answered by run_handler.
        std::fprintf(stderr, "orbela-server: %s\n", e.what());
        answer(finish(*r, http::error_response(Status::internal_server_error, "Internal error."), true));
      }
    };
    // With a local store, matching and the token check run right on this thread, and on_worker is
    // false so that dispatch_api still posts blocking handlers to the workers.
    if (!services_.remote_store) return api(std::move(req), peer, std::move(respond), false);
    // The lambda is mutable because it moves its captures onward when it runs. Passing true lets
    // the handler run in place and spares a second trip through the pool.
    return boost::asio::post(workers_, [api, req = std::move(req), peer, respond = std::move(respond)]() mutable {
      api(std::move(req), peer, std::move(respond), true);
    });
  }
  if (!static_) return respond(finish(*req, http::error_response(Status::not_found, "Not found."), false));
  boost::asio::post(workers_, [this, req, respond = std::move(respond)] {
    Response res;
    try {
      res = static_->serve(*req);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "orbela-server: serving %s failed: %s\n", std::string(req->target()).c_str(), e.what());
      res = http::error_response(Status::internal_server_error, "Internal error.");
    }
    respond(finish(*req, std::move(res), false));
  });
}

// Each early answer below returns before the handler is built or queued. The steps depend on each
// other: the signed-in check sets version, and the tag needs version, user_id and today.
void Pipeline::dispatch_api(std::shared_ptr<http::Request> req, const http::Peer& peer, http::Respond respond,
                       bool on_worker) {
  auto match = router_.match(req->method(), http::target_path(req->target()));
  // The account of a correctly signed token and its data version, read once: the token of an account that is gone
  // opens nothing.
  std::optional<std::int64_t> version;
  // Sets version as a side effect. It stays empty unless this is called and the account exists,
  // and an empty version later means no validators.
  auto signed_in_user = [&]() -> std::optional<std::int64_t> {
    auto token = bearer_token(*req);
    auto user = token ? services_.auth.authenticate(*token) : std::nullopt;
    if (!user) return std::nullopt;
    version = account_version(*user);
    return version ? user : std::nullopt;
  };

  // A malformed path gives 400 and a known path with the wrong method gives 405 with its Allow
  // list, both without a token check. An unknown path gives 401 to callers not signed in and 404
  // to the rest.
  if (!match.route) {
    Response res;
    if (match.bad_path) {
      res = http::error_response(Status::bad_request, "The request path is malformed.");
    } else if (!match.allow.empty()) {
      res = http::error_response(Status::method_not_allowed, "Method not allowed.");
      res.set(bhttp::field::allow, match.allow);
    } else if (!signed_in_user()) {
      res = unauthorized();
    } else {
      res = http::error_response(Status::not_found, "Not found.");
    }
    return respond(finish(*req, std::move(res), true));
  }

  auto ctx = std::make_shared<http::RequestContext>(http::RequestContext{*req, std::move(match.params), 0, {}, 0, peer.address});
  // Routes open to anyone skip the check even when a token is sent, so user_id stays 0 and their
  // answers get no tag.
  if (match.route->options.access == http::Access::signed_in) {
    auto user = signed_in_user();
    if (!user) return respond(finish(*req, unauthorized(), true));
    ctx->user_id = *user;
  }
  // The caller's today, read once here by the planning rules' own date rules (year 0000 is no date).
  ctx->now = store::now_seconds();
  auto today = caller_today((*req)["X-Client-Date"], ctx->now);
  if (!today) {
    return respond(finish(*req, http::error_response(Status::bad_request, domain::sentence(today.error())), true));
  }
  ctx->today = *today;

  // Reads of the signed-in account carry validators. The version was read before the handler reads the data, so a
  // write in between leaves an older tag on newer data (one extra full read later), never the reverse. A repeat
  // read whose tag still holds answers 304 here, without running the handler.
  std::string tag;
  if (version && req->method() == bhttp::verb::get) {
    // The day goes into the tag because an answer can depend on it, such as whether a task counts
    // as done, even when no write has changed the version.
    tag = entity_tag(ctx->user_id, *version, req->target(), ctx->today);
    auto if_none_match = (*req)[bhttp::field::if_none_match];
    if (!if_none_match.empty() && none_match_hits(if_none_match, tag)) {
      return respond(finish(*req, not_modified(tag), true));
    }
  }

  const http::Route* route = match.route;
  // respond is captured by copy, since the refusal below must still be able to call it after run
  // has been handed over. req is captured because finish reads it once the handler is done.
  auto run = [this, req, ctx, route, tag = std::move(tag), respond] {
    Response res = run_handler(*route, *ctx);
    // Only a 200 gets the tag; an error answer carrying it could be confirmed as current by a
    // later 304.
    if (!tag.empty() && res.result() == Status::ok) set_validators(res, tag);
    respond(finish(*req, std::move(res), true));
  };
  // Without a password pool such a route falls through to the branches below and is treated like
  // any other.
  if (route->options.hashes_password && services_.password_work) {
    // Password work has its own bounded pool: past its bound the request is refused at once, so a burst of it
    // neither starves the other requests nor queues without end.
    if (!services_.password_work->try_post(std::move(run))) {
      Response busy = http::error_response(Status::too_many_requests, "The service is busy. Try again shortly.");
      busy.set(bhttp::field::retry_after, "1");
      respond(finish(*req, std::move(busy), true));
    }
  } else if (route->options.blocking && !on_worker) {
    boost::asio::post(workers_, std::move(run));
  } else {
    // Reached by non-blocking routes and by requests already on a worker.
    run();
  }
}

}  // namespace orbela::api
