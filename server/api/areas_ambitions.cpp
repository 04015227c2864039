// /ambitions (goals and dreams): list, create, update, delete. /reviews: the week reviews, one per week.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "api/areas_shared.hpp"
#include "domain/records.hpp"
#include "domain/text.hpp"

namespace orbela::api::areas {

namespace {

using http::Status;

// Serves goals and dreams, and week reviews, by reading the request into a domain value,
// validating it, calling the store and writing the stored record back as JSON. Updates load the
// current record first and lay the sent fields over it, so create and update share one reader and
// one validation. Store calls carry the signed-in user's id. Errors leave a handler as exceptions,
// so a success answer is built only after the store call has succeeded. Role ratings are kept as
// JSON text in the store and turned back into an array on the way out.
boost::json::object ambition_json(const store::Ambition& a) {
  return boost::json::object{{"id", a.id},
                             {"title", a.title},
                             {"description", optional_string(a.description)},
                             {"stage", a.stage},
                             {"deadline", optional_string(a.deadline)},
                             {"outcome", optional_string(a.outcome)},
                             {"obstacle", optional_string(a.obstacle)},
                             {"plan", optional_string(a.plan)},
                             {"lifeRoleId", optional_id(a.lifeRoleId)},
                             {"createdAt", a.createdAt},
                             {"completedAt", optional_string(a.completedAt)}};
}

// The eight writable fields. A field left out keeps its current value (an update) or its default (a create:
// an untitled goal with nothing else set).
domain::AmbitionFields read_ambition(const http::JsonBody& body, domain::AmbitionFields current) {
  // A title sent without a value becomes an empty string and is left to the validator, since the
  // title, unlike the fields in the loop below, is not optional.
  if (body.has("title")) current.title = body.optional_string("title").value_or("");
  if (body.has("stage")) current.stage = body.integer("stage");
  // Each pair points at a member of the local copy, so the loop writes straight into it, and a
  // field sent without a value is cleared. The braced list needs one pair type throughout; a field
  // of another type needs its own line, as title and stage have.
  for (auto [field, value] : {std::pair{"description", &current.description}, std::pair{"deadline", &current.deadline},
                              std::pair{"outcome", &current.outcome}, std::pair{"obstacle", &current.obstacle},
                              std::pair{"plan", &current.plan}, std::pair{"lifeRoleId", &current.lifeRoleId}}) {
    if (body.has(field)) *value = body.optional_string(field);
  }
  // The merged record is validated as a whole, so values kept from the stored record are checked
  // together with the new ones.
  return check(domain::validateAmbition(std::move(current)));
}

boost::json::object review_json(const store::Review& r) {
  boost::system::error_code ec;
  // The error code overload reports bad text without throwing. One unreadable stored value then
  // shows as an empty array instead of failing the whole list of reviews.
  auto ratings = boost::json::parse(r.roleRatings, ec);
  if (ec || !ratings.is_array()) ratings = boost::json::array();
  return boost::json::object{{"weekKey", r.weekKey}, {"text", r.text}, {"roleRatings", std::move(ratings)}};
}

std::string week_key(const http::RequestContext& ctx) {
  // The key is parsed and written out again, so the store is asked with the domain's own spelling
  // of the week. A key that does not parse is answered with 400 before the store is touched.
  return check(domain::parseWeekKey(ctx.param("weekKey"), "weekKey")).key();
}

}  // namespace

void register_ambition_routes(http::Router& router, Services& services) {
  auto& store = services.store;

  router.get("/api/ambitions", [&store](http::RequestContext& ctx) {
    boost::json::array out;
    for (const auto& a : unwrap(store.areas().list_ambitions(ctx.user_id))) out.push_back(ambition_json(a));
    return http::json_response(Status::ok, out);
  });

  router.post("/api/ambitions", [&store](http::RequestContext& ctx) {
    const auto fields = read_ambition(ctx.body(), domain::AmbitionFields{});
    return http::json_response(Status::created,
                               ambition_json(unwrap_checked(store.areas().create_ambition(ctx.user_id, fields))));
  });

  router.put("/api/ambitions/{id}", [&store](http::RequestContext& ctx) {
    const auto& id = ctx.param("id");
    auto body = ctx.body();
    const auto a = unwrap(store.areas().find_ambition(ctx.user_id, id));
    // The initializer is positional and must follow the member order of AmbitionFields.
    // Description, deadline, outcome, obstacle, plan and lifeRoleId share one type, so swapping
    // two of them would still compile and save values under the wrong names.
    const auto fields = read_ambition(
        body, domain::AmbitionFields{a.title, a.description, a.stage, a.deadline, a.outcome, a.obstacle, a.plan,
                                     a.lifeRoleId});
    // Two kinds of failure can surface here: the store call itself failing, and the store refusing
    // the fields, which becomes a 400.
    return http::json_response(Status::ok,
                               ambition_json(unwrap_checked(store.areas().update_ambition(ctx.user_id, id, fields))));
  });

  router.del("/api/ambitions/{id}", [&store](http::RequestContext& ctx) {
    // The result carries nothing to send, but unwrap must stay: it turns a failed delete into an
    // error instead of a 204.
    unwrap(store.areas().delete_ambition(ctx.user_id, ctx.param("id")));
    return http::empty_response(Status::no_content);
  });
}

void register_review_routes(http::Router& router, Services& services) {
  auto& store = services.store;

  router.get("/api/reviews", [&store](http::RequestContext& ctx) {
    boost::json::array out;
    for (const auto& r : unwrap(store.areas().list_reviews(ctx.user_id))) out.push_back(review_json(r));
    return http::json_response(Status::ok, out);
  });

  // A week without a saved review has an empty one.
  router.get("/api/reviews/{weekKey}", [&store](http::RequestContext& ctx) {
    const auto week = week_key(ctx);
    auto found = unwrap(store.areas().find_review(ctx.user_id, week));
    // The fallback exists only in the answer; reading a week saves nothing. Its "[]" text passes
    // through review_json like a stored value and comes out as an empty array.
    return http::json_response(Status::ok, review_json(found.value_or(store::Review{week, "", "[]"})));
  });

  // Saves the week's text and role ratings; a field left out keeps what was saved.
  router.put("/api/reviews/{weekKey}", [&store](http::RequestContext& ctx) {
    const auto week = week_key(ctx);
    auto body = ctx.body();
    // Starting from the saved review is what lets a request with only text keep the ratings, and
    // the reverse.
    auto review = unwrap(store.areas().find_review(ctx.user_id, week)).value_or(store::Review{week, "", "[]"});
    if (body.has("text")) review.text = check(domain::validateReviewText(body.optional_string("text").value_or("")));
    if (body.has("roleRatings")) {
      // The raw value is read because null and an array are both accepted here. The has check must
      // come first, since if_contains gives a null pointer for a missing key.
      const auto* ratings = body.object().if_contains("roleRatings");
      if (ratings->is_null()) {
        review.roleRatings = "[]";
      } else if (!ratings->is_array()) {
        throw http::Error(Status::bad_request, "roleRatings must be an array.");
      } else {
        review.roleRatings = boost::json::serialize(*ratings);
        // The limit applies to the serialized text that would be stored, so spaces between
        // elements in the request do not count towards it.
        if (review.roleRatings.size() > domain::kMaxMarkdown) {
          throw http::Error(Status::bad_request, "roleRatings must be at most 100000 characters of JSON.");
        }
      }
    }
    // The only write comes after both fields have passed, so refused ratings also leave a new text
    // unsaved.
    return http::json_response(Status::ok, review_json(unwrap(store.areas().save_review(ctx.user_id, review))));
  });
}

}  // namespace orbela::api::areas
