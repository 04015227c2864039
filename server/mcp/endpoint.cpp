/*
 * Registers the assistant route and turns an HTTP request into a call of the message layer. The
 * handler checks in turn the page's origin, the bearer key and the protocol version header, and
 * only then builds the tools for the key's owner and passes the body on. A refusal at one of these
 * steps ends the request before the body is read as a message.
 */
#include "mcp/endpoint.hpp"

#include "api/pipeline.hpp"
#include "api/error_answer.hpp"
#include "app/account/api_keys.hpp"
#include "domain/date.hpp"
#include "mcp/jsonrpc.hpp"
#include "mcp/tools.hpp"

namespace orbela::mcp {

namespace bhttp = boost::beast::http;
using http::Response;
using http::Status;

namespace {

Response refused_key(std::string_view message) {
  Response res = http::error_response(Status::unauthorized, message);
  res.set(bhttp::field::www_authenticate, "Bearer");
  return res;
}

}  // namespace

void register_mcp_routes(http::Router& router, api::Services& services) {
  // Copied into the handler at registration, so services.cors must be set before this call. With a
  // null pointer every request that names an origin is refused.
  const http::Cors* cors = services.cors;
  app::ApiKeyOperations keys{services.store};
  // The handler keeps this reference, so the store must outlive the route.
  store::Store& store = services.store;

  router.post(
      "/api/mcp",
      [cors, keys, &store](http::RequestContext& ctx) {
        const auto& req = ctx.request;
        // A page of another site must not reach a service on this machine through a rebound name.
        if (auto origin = req[bhttp::field::origin]; !origin.empty() && !(cors && cors->allowed(origin))) {
          return http::error_response(Status::forbidden, "This origin is not allowed.");
        }
        auto token = api::bearer_token(req);
        if (!token) return refused_key("An assistant key is needed as the bearer token.");
        auto owner = keys.owner_of(*token, ctx.now);
        if (!owner) {
          // Only an unauthorized key gets the Bearer challenge; other errors go to throw_answer,
          // which must not return, as *owner is read below.
          if (owner.error().kind == app::Error::Kind::unauthorized) return refused_key(owner.error().message);
          api::throw_answer(owner.error());
        }
        if (auto version = req["MCP-Protocol-Version"]; !version.empty() && !supports_protocol_version(version)) {
          return http::error_response(Status::bad_request,
                                      "Unsupported MCP-Protocol-Version " + std::string(version) + ".");
        }
        // Today is the caller's, read by the dispatcher with the one rule of every endpoint (api/today.hpp).
        PlannerTools tools{store, app::Caller{*owner, ctx.today, ctx.now}};
        const Reply reply = handle_message(req.body(), tools);
        Response res{static_cast<Status>(reply.status), 11};
        if (reply.body) {
          res.set(bhttp::field::content_type, "application/json");
          res.body() = *reply.body;
        }
        return res;
      },
      http::RouteOptions{.access = http::Access::anyone, .blocking = true});
}

}  // namespace orbela::mcp
