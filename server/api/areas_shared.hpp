// What the route files of roles, projects, tags, goals and dreams, and reviews share: turning refusals into
// 400 answers, reading lists of ids, and the JSON of records that appear in more than one answer.
#pragma once

#include <boost/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/app.hpp"
#include "api/common.hpp"
#include "domain/date.hpp"
#include "domain/error.hpp"
#include "http/router.hpp"
#include "store/areas.hpp"

namespace orbela::api::areas {

// 400 naming the field: "name must not be empty."
[[noreturn]] void refuse(const domain::DomainError& error);

template <typename T>
T check(domain::Result<T> result) {
  if (!result) refuse(result.error());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A store result whose value may itself be a refusal: 404/409/500 for the first, 400 for the second.
template <typename T>
T unwrap_checked(store::Result<store::Checked<T>> result) {
  return check(unwrap(std::move(result)));
}

// An array of id strings; each element must be a string ("roleIds[1] must be a string.").
std::vector<std::string> id_list(const boost::json::array& array, std::string_view field);

// The caller's today as a date (the dispatcher has validated it).
domain::Date today(const http::RequestContext& ctx);

// Whole numbers are written as integers, others as they are.
boost::json::value number(double value);
boost::json::value optional_id(const std::optional<std::string>& id);
boost::json::array string_array(const std::vector<std::string>& values);

boost::json::object project_json(const store::Project& project);

void register_role_routes(http::Router& router, Services& services);
void register_project_routes(http::Router& router, Services& services);
void register_tag_routes(http::Router& router, Services& services);
void register_ambition_routes(http::Router& router, Services& services);
void register_review_routes(http::Router& router, Services& services);

}  // namespace orbela::api::areas
