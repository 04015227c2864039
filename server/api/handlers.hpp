// What every resource file of api/ uses: the request kit (http/json_body.hpp, the path readers of
// http::RequestContext), the caller of an application operation, the one mapping of application errors to answers,
// and the JSON writing kit. A handler reads, calls one operation of app/, and writes.
#pragma once

#include "api/error_answer.hpp"
#include "api/records_json.hpp"
#include "app/error.hpp"
#include "http/json_body.hpp"
#include "http/message.hpp"
#include "http/router.hpp"

namespace orbela::api {

// The signed-in user, the user's today and the moment of the request, as the dispatcher established them.
inline app::Caller caller(const http::RequestContext& ctx) { return app::Caller{ctx.user_id, ctx.today, ctx.now}; }

inline http::Response answer(http::Status status, const boost::json::value& body) {
  return http::json_response(status, body);
}
inline http::Response no_content() { return http::empty_response(http::Status::no_content); }

}  // namespace orbela::api
