// The route table: method + path pattern ("/api/roles/{id}/goals") → handler. Literal segments win over
// parameters, so "/api/roles/goals" and "/api/roles/{id}" can live side by side.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/date.hpp"
#include "http/json_body.hpp"
#include "http/message.hpp"

namespace orbela::http {

// What a handler gets: the request, its path parameters, and what the dispatcher established about the caller.
struct RequestContext {
  const Request& request;
  std::vector<std::pair<std::string, std::string>> params;
  std::int64_t user_id = 0;        // the signed-in account on routes that need one
  domain::Date today;              // the caller's "today" (X-Client-Date, else this machine's date)
  std::int64_t now = 0;            // Unix seconds when the request was dispatched: the one clock of a request
  std::string client_address;      // the peer's IP address

  // A path parameter by name (percent-decoded); throws if the route has no such parameter.
  const std::string& param(std::string_view name) const;
  // A record id of the path (domain::parseRecordId); anything else names no record: 404 with `missing`.
  std::int64_t path_id(std::string_view name, std::string_view missing = "Not found.") const;
  // A week key of the path (the date of a Monday); anything else is refused (400 naming the parameter).
  domain::Date path_week(std::string_view name) const;
  // A whole number of the path; anything else is refused (400 naming the parameter).
  std::int64_t path_integer(std::string_view name) const;
  // A path parameter naming one value of an enumeration, read by `parse`; anything else names nothing (404).
  template <typename E, typename Parse>
  E path_choice(std::string_view name, Parse parse) const {
    std::optional<E> value = parse(param(name));
    if (!value) throw Error(Status::not_found, "Not found.");
    return *value;
  }
  // The first query parameter of that name ("?closed=false&tab=plan"), decoded ("+" is a space); nullopt when
  // absent. A malformed escape throws http::Error 400 naming the parameter.
  std::optional<std::string> query(std::string_view name) const;
  JsonBody body() const { return JsonBody::parse(request.body()); }
};

using Handler = std::function<Response(RequestContext&)>;

enum class Access { anyone, signed_in };

struct RouteOptions {
  Access access = Access::signed_in;
  bool blocking = true;  // false: cheap enough to run on the I/O thread
  bool hashes_password = false;  // runs on the password-hashing pool, refused with 429 while that is full
};

struct Route {
  Verb method;
  std::string pattern;
  std::vector<std::string> segments;  // "{name}" for a parameter
  Handler handler;
  RouteOptions options;
};

struct RouteMatch {
  const Route* route = nullptr;  // null: no route for this method and path
  std::vector<std::pair<std::string, std::string>> params;
  std::string allow;  // when the path exists under other methods: those methods ("GET, PUT")
  bool bad_path = false;  // a parameter had a malformed escape
};

class Router {
 public:
  void add(Verb method, std::string pattern, Handler handler, RouteOptions options = {});
  void get(std::string p, Handler h, RouteOptions o = {}) { add(Verb::get, std::move(p), std::move(h), o); }
  void post(std::string p, Handler h, RouteOptions o = {}) { add(Verb::post, std::move(p), std::move(h), o); }
  void put(std::string p, Handler h, RouteOptions o = {}) { add(Verb::put, std::move(p), std::move(h), o); }
  void patch(std::string p, Handler h, RouteOptions o = {}) { add(Verb::patch, std::move(p), std::move(h), o); }
  void del(std::string p, Handler h, RouteOptions o = {}) { add(Verb::delete_, std::move(p), std::move(h), o); }

  RouteMatch match(Verb method, std::string_view path) const;
  const std::vector<Route>& routes() const { return routes_; }

 private:
  std::vector<Route> routes_;
};

}  // namespace orbela::http
