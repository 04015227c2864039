// POST /api/mcp: the assistant endpoint on the Streamable HTTP transport, answered with application/json only
// (GET and DELETE answer 405: no server-sent stream, no sessions). An assistant key is the bearer token; a
// browser page's Origin must be one of the service's allowed origins.
#pragma once

#include "http/router.hpp"

namespace orbela::api {
struct Services;
}

namespace orbela::mcp {

void register_mcp_routes(http::Router& router, api::Services& services);

}  // namespace orbela::mcp
