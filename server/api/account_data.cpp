// Routes of the trash, onboarding, assistant keys and feedback.
#include <boost/json.hpp>

#include "api/account_data_keys.hpp"
#include "api/app.hpp"
#include "api/common.hpp"
#include "api/notes_json.hpp"
#include "api/routes.hpp"
#include "domain/date.hpp"
#include "domain/onboarding.hpp"
#include "domain/records.hpp"
#include "domain/trash.hpp"
#include "store/account_data.hpp"
#include "store/clock.hpp"

namespace orbela::api {

namespace {

namespace json = boost::json;
using http::Status;
using namespace notes_json;

// A trash item of a path: an unknown kind names no item.
domain::TrashKind path_kind(const std::string& text) {
  auto kind = domain::parseTrashKind(text);
  if (!kind) throw http::Error(Status::not_found, "Not found.");
  return *kind;
}

// Reads the fields into a request, filling in defaults for some that are absent. An optional field
// without a default stays unset, so later code can still tell that it was not sent.
domain::OnboardingRequest read_onboarding(const Fields& body) {
  domain::OnboardingRequest req;
  auto profile = body.optional_object("profile");
  // refuse must not return here: profile is dereferenced on the next line.
  if (!profile) refuse("profile", "is required.");
  // A gender that is not sent becomes 0, while a missing birth year stays unset.
  req.profile.gender = profile->optional_integer("gender").value_or(0);
  req.profile.birthYear = profile->optional_integer("birthYear");
  req.profile.locale = profile->string("locale");
  for (const auto& r : body.objects("roles")) {
    // Icon and color fall back to empty strings; the task stays optional, so a role without one is
    // kept apart from a role with an empty one.
    req.roles.push_back({r.string("name"), r.optional_string("iconName").value_or(""),
                         r.optional_string("color").value_or(""), r.optional_string("task")});
  }
  req.tags = body.optional_strings("tags").value_or(std::vector<std::string>{});
  for (const auto& h : body.objects("habits")) req.habits.push_back({h.string("text"), h.integer("timesPerWeek")});
  req.dreams = body.optional_strings("dreams").value_or(std::vector<std::string>{});
  // The review as a whole may be left out. When it is sent without days, kSundayBit is used.
  if (auto review = body.optional_object("weeklyReview")) {
    req.weeklyReview = domain::OnboardingRequest::WeeklyReview{
        review->string("text"), review->optional_integer("days").value_or(domain::kSundayBit),
        review->string("timeOfDay")};
  }
  return req;
}

// Shared by the listing and the creation of keys, so nothing secret may be added here: it would
// then appear in every listing.
json::object key_json(const store::ApiKey& k) {
  return json::object{{"id", k.id},
                      {"name", k.name},
                      {"prefix", k.prefix},
                      {"createdAt", k.created_at},
                      {"lastUsedAt", nullable(k.last_used_at)}};
}

}  // namespace

// The handlers hold the store by reference, so it must outlive the router. They pass the user id
// of the request context to each store call, which ties the work to that account.
void register_account_data_routes(http::Router& router, Services& services) {
  auto& store = services.store;

  // ---- Trash ----

  router.get("/api/trash", [&store](http::RequestContext& ctx) {
    // An empty trash answers with an empty array, not with an error.
    json::array list;
    for (const auto& item : unwrap(store.account_data().list_trash(ctx.user_id))) {
      list.push_back(
          json::object{{"kind", item.kind}, {"id", item.id}, {"title", item.title}, {"deletedAt", item.deleted_at}});
    }
    return http::json_response(Status::ok, list);
  });

  router.post("/api/trash/{kind}/{id}/restore", [&store](http::RequestContext& ctx) {
    // The kind is settled before the store is called, so an unknown one answers 404 without
    // touching any data.
    auto kind = path_kind(ctx.param("kind"));
    unwrap(store.account_data().restore(ctx.user_id, kind, ctx.param("id")));
    return http::empty_response(Status::no_content);
  });

  router.del("/api/trash/{kind}/{id}", [&store](http::RequestContext& ctx) {
    // The same path check as for restore, but purge is called for this one item; the route without
    // kind and id empties the whole trash.
    auto kind = path_kind(ctx.param("kind"));
    unwrap(store.account_data().purge(ctx.user_id, kind, ctx.param("id")));
    return http::empty_response(Status::no_content);
  });

  router.del("/api/trash", [&store](http::RequestContext& ctx) {
    unwrap(store.account_data().empty_trash(ctx.user_id));
    return http::empty_response(Status::no_content);
  });

  // ---- Onboarding: everything in one transaction, then the account counts as onboarded. ----

  router.post("/api/onboarding", [&store](http::RequestContext& ctx) {
    auto body = ctx.body();
    // The body is read before the date header, so a request wrong in both is told about the body
    // first.
    auto req = read_onboarding(Fields(body.object(), ""));
    // The day comes from the caller's header, as the caller's calendar date may differ from the
    // server's.
    auto today = domain::parseDateKey(ctx.client_date);
    if (!today) refuse("X-Client-Date", "must be a calendar date written YYYY-MM-DD.");
    // Combines two clocks: the date is the caller's, while the second of the day is taken from the
    // server's clock in UTC.
    auto outcome = unwrap(store.account_data().onboard(ctx.user_id, req, *today,
                                                       domain::utcSecondOfDay(store::now_seconds())));
    // There are two layers of result. unwrap has taken off the outer one; what is left can still
    // hold an error, which goes back to the caller through refuse.
    if (!outcome) refuse(outcome.error());
    return http::json_response(Status::ok, json::object{{"onboardedAt", outcome->onboarded_at},
                                                        {"roleIds", strings(outcome->role_ids)},
                                                        {"taskIds", strings(outcome->task_ids)},
                                                        {"tagIds", strings(outcome->tag_ids)},
                                                        {"ambitionIds", strings(outcome->ambition_ids)}});
  });

  // ---- Assistant keys: the whole key appears only in the answer that creates it. ----

  router.get("/api/tokens", [&store](http::RequestContext& ctx) {
    json::array list;
    for (const auto& k : unwrap(store.account_data().list_api_keys(ctx.user_id))) list.push_back(key_json(k));
    return http::json_response(Status::ok, list);
  });

  router.post("/api/tokens", [&store](http::RequestContext& ctx) {
    // The name is checked before a key is made, so a refused name leaves nothing behind in the
    // store.
    auto name = checked(domain::validateApiKeyName(ctx.body().string("name")));
    auto key = make_api_key();
    // The store receives only the prefix and the hash. The whole key exists just in this handler's
    // local variable, so a lost key cannot be shown again and has to be replaced by a new one.
    auto stored = unwrap(store.account_data().create_api_key(ctx.user_id, name, key.prefix, key.hash));
    auto answer = key_json(stored);
    // Added to this one answer after key_json has built the common fields.
    answer["token"] = key.key;
    return http::json_response(Status::created, answer);
  });

  router.del("/api/tokens/{id}", [&store](http::RequestContext& ctx) {
    // The id goes through path_id first, unlike the trash routes, which hand theirs on as text.
    unwrap(store.account_data().delete_api_key(ctx.user_id, path_id(ctx.param("id"))));
    return http::empty_response(Status::no_content);
  });

  // ---- Feedback ----

  router.post("/api/feedback", [&store](http::RequestContext& ctx) {
    // What gets stored is the value that comes out of the validation, not the raw field.
    auto message = checked(domain::validateFeedback(ctx.body().string("message")));
    unwrap(store.account_data().add_feedback(ctx.user_id, message));
    return http::empty_response(Status::no_content);
  });
}

}  // namespace orbela::api
