/*
 * Runs the whole service inside the process and judges its answers. The constructor opens a store
 * in a new temporary directory, puts authentication and the pipeline over it, registers an account
 * for its bearer token and then creates the sample records. The sign-up and the records pass
 * through the same handle call as fuzzed requests, which turns the pipeline's callback into a
 * blocking wait. Nothing resets the store between inputs, so what one input writes is still there
 * for the next. check_answer needs the request as well as the response, so callers copy the
 * request before moving it into handle.
 */
#include "fuzz/service_fixture.hpp"

#include <boost/json.hpp>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <stdexcept>

#include "store/sqlite/open.hpp"

namespace orbela::fuzz {

namespace fs = std::filesystem;
namespace bhttp = boost::beast::http;

namespace {

// mkdtemp overwrites the X characters in place, so the pattern has to be a mutable string and
// afterwards holds the path of the directory it made.
fs::path fresh_directory() {
  std::string pattern = (fs::temp_directory_path() / "orbela-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "orbela fuzz fixture: %s\n", what.c_str());
  std::abort();
}

}  // namespace

Service& Service::instance() {
  // The pointer is set once, on first use. The exit handler runs after that, so its own call to
  // instance() just reads the pointer back and deletes the object.
  static Service* service = [] {
    auto* s = new Service();
    std::atexit([] { delete &Service::instance(); });
    return s;
  }();
  return *service;
}

Service::Service() : dir_(fresh_directory()) {
  auto opened = store::open_sqlite_store((dir_ / "orbela.db").string());
  if (!opened) fail("cannot open the store: " + opened.error());
  store_ = std::move(*opened);
  auth::AuthSettings settings;
  settings.password_cost = auth::PasswordCost::minimal();
  auth_ = std::make_unique<auth::AuthService>(*store_, std::string(48, 'k'), settings, nullptr);
  app_ = std::make_unique<api::Pipeline>(api::Services{*store_, *auth_}, workers_,
                                    std::vector<std::string>{"http://127.0.0.1:8080"}, std::nullopt);

  // Written out by hand because signed_in needs a token, and this request is the one that obtains
  // it.
  http::Request signup{http::Verb::post, "/api/auth/register", 11};
  signup.set(bhttp::field::host, "127.0.0.1:8080");
  signup.set(bhttp::field::content_type, "application/json");
  signup.body() = R"({"username":"fuzz@example.com","password":"long enough password"})";
  signup.prepare_payload();
  auto signed_up = handle(std::move(signup));
  boost::system::error_code ec;
  auto session = boost::json::parse(signed_up.body(), ec);
  // Without a token no signed-in request could be built, so a failed sign-up ends the process,
  // while a failed record below does not.
  if (ec || signed_up.result_int() != 201 || !session.is_object() || !session.as_object().contains("token")) {
    fail("cannot sign up: " + signed_up.body());
  }
  token_ = std::string(session.at("token").as_string());

  // The order matters: the project and the task embed the role's id in their bodies, and the
  // binding and the repeat carry the task's id in their paths. With task id 7 the binding goes to
  // /api/weeks/goals/7/bindings.
  ids_["role"] = create("/api/roles", R"({"name":"Runner","iconName":"bike","color":"#ff0000"})");
  ids_["project"] = create("/api/projects", R"({"name":"House","startedAt":"2026-03-01","roleIds":[")" + ids_["role"] + R"("]})");
  ids_["tag"] = create("/api/tags", R"({"name":"errand"})");
  ids_["task"] = create("/api/weeks/2026-03-02/goals", R"({"text":"Run","roleIds":[")" + ids_["role"] + R"("]})");
  ids_["binding"] = create("/api/weeks/goals/" + ids_["task"] + "/bindings", R"({"date":"2026-03-03","time":"07:30","durationMinutes":30})");
  ids_["repeat"] = create("/api/weeks/goals/" + ids_["task"] + "/repeats", R"({"kind":1,"days":3,"timeOfDay":"08:00"})");
  ids_["ambition"] = create("/api/ambitions", R"({"title":"Marathon","stage":0})");
  ids_["anniversary"] = create("/api/anniversaries", R"({"title":"Birthday","day":17,"month":5,"year":1990})");
  ids_["note"] = create("/api/notes", R"({"id":"0b3f7a52-6c1d-4e8f-9a2b-3c4d5e6f7a8b","text":"# Groceries"})");
  ids_["token"] = create("/api/tokens", R"({"name":"assistant"})");
}

Service::~Service() {
  // Torn down in reverse of construction: the pipeline was given the store and authentication, and
  // authentication was given the store. Joining the workers waits for work still queued before
  // those two go, and the directory is removed once the store is destroyed.
  app_.reset();
  workers_.join();
  auth_.reset();
  store_.reset();
  // With an error code a failed removal is ignored; an exception leaving a destructor would
  // terminate the process.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string Service::create(const std::string& target, const std::string& body) {
  auto res = handle(signed_in(http::Verb::post, target, body));
  if (res.result_int() >= 300) {
    // A record the fixture cannot make is left out; targets that name it then get 404s.
    std::fprintf(stderr, "orbela fuzz fixture: POST %s answered %u %s\n", target.c_str(), res.result_int(),
                 res.body().c_str());
    return "999999";
  }
  boost::system::error_code ec;
  auto value = boost::json::parse(res.body(), ec);
  // A success without an id gets the same placeholder as a refusal, so ids_ has an entry for every
  // name and id() does not throw for it.
  if (ec || !value.is_object() || !value.as_object().contains("id")) return "999999";
  const auto& id = value.at("id");
  // Serializing a string would keep its quotes and spoil the paths built from it, so only other
  // values are serialized: the number 42 becomes the text 42.
  return id.is_string() ? std::string(id.as_string()) : boost::json::serialize(id);
}

http::Request Service::signed_in(http::Verb method, std::string target, std::string body) const {
  http::Request req{method, target, 11};
  req.set(bhttp::field::host, "127.0.0.1:8080");
  req.set(bhttp::field::authorization, "Bearer " + token_);
  req.set("X-Client-Date", "2026-03-04");
  // Writes get a content type and a prepared payload even when the body is empty; a GET or DELETE
  // without a body gets neither.
  if (!body.empty() || method == http::Verb::post || method == http::Verb::put || method == http::Verb::patch) {
    req.set(bhttp::field::content_type, "application/json");
    req.body() = std::move(body);
    req.prepare_payload();
  }
  return req;
}

http::Response Service::handle(http::Request request) {
  std::promise<http::Response> answered;
  auto future = answered.get_future();
  // A promise cannot be copied, so the callback shares it through a pointer and stays copyable
  // itself. The callback must run exactly once: a second call would throw, and without a first one
  // get() has no answer to return.
  auto done = std::make_shared<std::promise<http::Response>>(std::move(answered));
  app_->dispatch(std::move(request), http::Peer{"127.0.0.1"}, [done](http::Response res) { done->set_value(std::move(res)); });
  return future.get();
}

namespace {

bool contains_folded(std::string_view text, std::string_view word) {
  // Takes unsigned char because tolower is undefined for negative values, which bytes above 127
  // can be where char is signed.
  auto fold = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
  std::string a, b;
  for (unsigned char c : text) a += fold(c);
  for (unsigned char c : word) b += fold(c);
  return a.find(b) != std::string::npos;
}

}  // namespace

std::string leaked_database_words(std::string_view message, std::string_view request_body) {
  // SQLite's own words ("step: CHECK constraint failed", "FOREIGN KEY constraint failed"). A message that repeats
  // the caller's own text ("The name sqlite is taken.") leaks nothing, so a word the request itself holds is no
  // finding.
  for (std::string_view word : {"constraint failed", "step:", "sqlite"}) {
    // For "step: CHECK constraint failed" and a body of {} the first match in list order is
    // returned, "constraint failed". If the body holds "SQLite" in any case, a message repeating
    // that word passes.
    if (contains_folded(message, word) && !contains_folded(request_body, word)) return std::string(word);
  }
  return {};
}

void check_answer(const http::Request& request, const http::Response& response) {
  int status = response.result_int();
  if (status < 400) return;
  // The message of an error answer: its "error" text, or the whole body when that is not a JSON object.
  std::string message = response.body();
  boost::system::error_code ec;
  auto parsed = boost::json::parse(response.body(), ec);
  if (!ec && parsed.is_object()) {
    if (const auto* error = parsed.as_object().if_contains("error"); error && error->is_string()) {
      message = std::string(error->as_string());
    }
  }
  std::string leaked = leaked_database_words(message, request.body());
  // A 4xx passes when nothing leaked; a 5xx aborts whatever its message says.
  if (status < 500 && leaked.empty()) return;
  std::fprintf(stderr, "%s %s\n%s\n-> %u %s\n", std::string(request.method_string()).c_str(),
               std::string(request.target()).c_str(), request.body().c_str(), response.result_int(),
               response.body().c_str());
  std::abort();
}

}  // namespace orbela::fuzz
