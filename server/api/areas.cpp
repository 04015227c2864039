// Routes of roles, projects, tags and a tag's items, goals and dreams (ambitions), week reviews: one file per
// family (areas_*.cpp); this one registers them and holds what they share.
#include <cmath>

#include "api/app.hpp"
#include "api/areas_shared.hpp"
#include "api/common.hpp"
#include "api/routes.hpp"

namespace orbela::api {

namespace areas {

// Turns refused input into 400 answers, reads lists of ids, and builds the JSON pieces that
// several route families share, then registers those families on one router. A handler passes a
// domain result through check, which ends in refuse when there is an error, so code after the
// check works with a valid value. Store results go through unwrap first and, where the value may
// itself be a refusal, through check as well. The helpers keep no state between calls.
void refuse(const domain::DomainError& error) {
  throw http::Error(http::Status::bad_request, error.field + " " + error.message + ".");
}

std::vector<std::string> id_list(const boost::json::array& array, std::string_view field) {
  std::vector<std::string> out;
  out.reserve(array.size());
  // Stops at the first element that is not a string. An empty array gives an empty list, and
  // duplicates and order are passed on as sent.
  for (std::size_t i = 0; i < array.size(); ++i) {
    if (!array[i].is_string()) {
      throw http::Error(http::Status::bad_request,
                        std::string(field) + "[" + std::to_string(i) + "] must be a string.");
    }
    out.emplace_back(array[i].as_string());
  }
  return out;
}

domain::Date today(const http::RequestContext& ctx) {
  if (auto d = domain::parseDateKey(ctx.client_date)) return *d;
  throw http::Error(http::Status::bad_request, "X-Client-Date must be a date written YYYY-MM-DD.");
}

boost::json::value number(double value) {
  // 3.0 is written as 3, while 2.5 stays a double. The bound lies just under 2^53, about 9.007e15,
  // so a converted value is exact and the cast cannot overflow; NaN and infinities fail isfinite
  // and skip the cast.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

boost::json::value optional_id(const std::optional<std::string>& id) { return optional_string(id); }

boost::json::array string_array(const std::vector<std::string>& values) {
  boost::json::array out;
  out.reserve(values.size());
  for (const auto& v : values) out.emplace_back(v);
  return out;
}

boost::json::object project_json(const store::Project& p) {
  return boost::json::object{{"id", p.id},
                             {"name", p.name},
                             {"description", optional_string(p.description)},
                             {"roleIds", string_array(p.roleIds)},
                             {"isPaused", p.isPaused},
                             {"startedAt", p.startedAt},
                             {"completedAt", optional_string(p.completedAt)},
                             {"sortOrder", number(p.sortOrder)}};
}

}  // namespace areas

// The area handlers keep a reference to the store itself, so the store must outlive the router.
void register_area_routes(http::Router& router, Services& services) {
  areas::register_role_routes(router, services);
  areas::register_project_routes(router, services);
  areas::register_tag_routes(router, services);
  areas::register_ambition_routes(router, services);
  areas::register_review_routes(router, services);
}

}  // namespace orbela::api
