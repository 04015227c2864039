// /feeds/<calendar key>.ics: the plan's events as one iCalendar file for calendar apps that subscribe to an
// address. Such apps send no credentials, so the key is in the path and anything that is not a live calendar key
// names nothing (404). `?role=<roleId>` keeps one role's events.
#include "api/pipeline.hpp"
#include "api/conditional.hpp"
#include "api/handlers.hpp"
#include "api/routes.hpp"
#include "app/account/api_keys.hpp"
#include "app/calendars/calendars.hpp"

namespace orbela::api {

namespace {
namespace bhttp = boost::beast::http;
using http::Status;
}  // namespace

void register_feed_routes(http::Router& router, Services& services) {
  store::Store& store = services.store;
  router.get(
      "/api/feeds/{file}",
      [&store](http::RequestContext& ctx) {
        const std::string& file = ctx.param("file");
        constexpr std::string_view kSuffix = ".ics";
        if (!file.ends_with(kSuffix)) return http::error_response(Status::not_found, "Not found.");
        const std::string key = file.substr(0, file.size() - kSuffix.size());
        auto owner = app::ApiKeyOperations{store}.calendar_owner_of(key, ctx.now);
        if (!owner) {
          if (owner.error().kind == app::Error::Kind::unauthorized) {
            return http::error_response(Status::not_found, "Not found.");
          }
          throw_answer(owner.error());
        }
        const auto role = ctx.query("role");
        // The feed changes only with the account's data: a repeat read whose tag holds is answered unbuilt.
        const auto version = unwrap(app::lift(store.data_version(*owner)));
        const std::string tag = entity_tag(*owner, version, ctx.request.target(), domain::Date{});
        if (auto seen = ctx.request[bhttp::field::if_none_match]; !seen.empty() && none_match_hits(seen, tag)) {
          return not_modified(tag);
        }
        auto text = unwrap(app::calendar_feed(store, *owner, role));
        http::Response res{Status::ok, 11};
        res.set(bhttp::field::content_type, "text/calendar; charset=utf-8");
        res.body() = std::move(text);
        set_validators(res, tag);
        return res;
      },
      http::RouteOptions{.access = http::Access::anyone, .blocking = true});
}

}  // namespace orbela::api
