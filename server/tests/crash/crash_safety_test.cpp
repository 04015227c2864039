// Crash safety of the real service: several clients write concurrently (tasks, calendar bindings, notes, week
// reviews, onboarding), every write the service acknowledged is recorded, the service is killed with SIGKILL at a
// random moment, the database passes SQLite's integrity check, and after a restart on the same data every
// acknowledged write is there, exactly as written, and nothing half-written or never-sent is visible. Repeated
// over rounds; each round ends with the figures of the run so far.
//
// ORBELA_CRASH_ROUNDS (default 3), ORBELA_CRASH_CLIENTS (default 4) and ORBELA_CRASH_MAX_MS (the longest burst
// before the kill, default 1500) size the run; ORBELA_CRASH_SEED repeats one.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <boost/system/system_error.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/api/harness.hpp"

namespace orbela::apitest {
namespace {

const std::string kWeek = "2026-03-02";
const std::string kToday = "2026-03-04";
const std::vector<std::string> kReviewWeeks = {"2026-02-23", "2026-03-02", "2026-03-09"};

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

struct Binding {
  std::string date;
  std::string time;
  std::int64_t duration = 0;
  bool operator==(const Binding&) const = default;
};

// What one account has been told is stored, and what it sent without hearing back.
struct Ledger {
  std::string username;
  std::map<std::string, std::string> tasks;             // id -> text (acknowledged)
  std::map<std::string, std::vector<std::pair<std::string, Binding>>> bindings;  // task id -> (binding id, binding)
  std::set<std::string> task_texts_sent;                // every text ever sent, acknowledged or not
  std::map<std::string, std::string> notes;             // id -> text (acknowledged)
  std::map<std::string, std::string> notes_unanswered;  // id -> text (sent, no answer)
  std::map<std::string, std::string> reviews;           // week -> last acknowledged text
  std::map<std::string, std::set<std::string>> review_candidates;  // week -> texts that may be there after a kill
  std::optional<Binding> binding_unanswered;            // on `binding_task`
  std::string binding_task;
  bool onboarded = false;
  bool onboarding_unanswered = false;
  int sequence = 0;
};

struct Figures {
  std::atomic<long> acknowledged{0};
  std::atomic<long> unanswered{0};
  long lost = 0;
  int rounds = 0;
};

// The texts of one account's onboarding: all of them are stored or none is.
std::vector<std::string> onboarding_roles(const Ledger& l) { return {l.username + " role A", l.username + " role B"}; }
std::string onboarding_task(const Ledger& l) { return l.username + " first task"; }

json::value onboarding_body(const Ledger& l) {
  auto roles = onboarding_roles(l);
  return {{"profile", {{"gender", 0}, {"birthYear", nullptr}, {"locale", "en"}}},
          {"roles", json::array{{{"name", roles[0]}, {"task", onboarding_task(l)}}, {{"name", roles[1]}}}},
          {"tags", json::array{l.username + " tag"}},
          {"habits", json::array()},
          {"dreams", json::array()},
          {"weeklyReview", nullptr}};
}

struct Refused {};

// A record id as the answers write it (text or number), as text.
std::string id_text(const json::value& id) {
  if (id.is_string()) return std::string(id.as_string());
  if (id.is_int64()) return std::to_string(id.as_int64());
  if (id.is_uint64()) return std::to_string(id.as_uint64());
  throw std::runtime_error("an id that is neither text nor a whole number");
}

class Writer {
 public:
  Writer(Client client, std::string token, Ledger& ledger, Figures& figures, std::uint32_t seed)
      : client_(std::move(client)), token_(std::move(token)), l_(ledger), figures_(figures), rng_(seed) {}

  // Writes until the service stops answering. A write that gets an answer other than success fails the test.
  void run() {
    try {
      while (true) step();
    } catch (const boost::system::system_error&) {
      // The connection broke: the service was killed. The write in flight stays counted as unanswered.
    } catch (const Refused&) {
      // Already reported.
    } catch (const std::exception& e) {
      ADD_FAILURE() << l_.username << ": " << e.what();
    }
  }

 private:
  HttpResponse send(const std::string& method, const std::string& path, const json::value& body) {
    Headers h = bearer(token_);
    h.emplace_back("X-Client-Date", kToday);
    h.emplace_back("Content-Type", "application/json");
    return client_.request(method, "/api" + path, json::serialize(body), h);
  }

  void expect_success(const HttpResponse& res, const std::string& what) {
    if (res.status >= 200 && res.status < 300) {
      ++figures_.acknowledged;
      return;
    }
    ADD_FAILURE() << what << " answered " << res.status << " " << res.body;
    throw Refused();
  }

  void step() {
    int pick = std::uniform_int_distribution<int>(0, 99)(rng_);
    if (!l_.onboarded && !l_.onboarding_unanswered && pick < 4) return onboard();
    if (pick < 35 || l_.tasks.empty()) return create_task();
    if (pick < 60) return add_binding();
    if (pick < 82) return write_note();
    return write_review();
  }

  void create_task() {
    std::string text = l_.username + " task " + std::to_string(l_.sequence++);
    l_.task_texts_sent.insert(text);
    ++figures_.unanswered;
    auto res = send("POST", "/weeks/" + kWeek + "/goals", {{"text", text}});
    --figures_.unanswered;
    expect_success(res, "creating a task");
    l_.tasks[id_text(res.json().at("id"))] = text;
  }

  void add_binding() {
    auto it = l_.tasks.begin();
    std::advance(it, std::uniform_int_distribution<std::size_t>(0, l_.tasks.size() - 1)(rng_));
    int day = std::uniform_int_distribution<int>(2, 8)(rng_);
    int minutes = std::uniform_int_distribution<int>(0, 95)(rng_) * 15;
    char date[16], time[16];
    std::snprintf(date, sizeof date, "2026-03-%02d", day);
    std::snprintf(time, sizeof time, "%02d:%02d", minutes / 60, minutes % 60);
    Binding b{date, time, std::uniform_int_distribution<int>(1, 12)(rng_) * 15};
    l_.binding_task = it->first;
    l_.binding_unanswered = b;
    ++figures_.unanswered;
    auto res = send("POST", "/weeks/goals/" + it->first + "/bindings",
                    {{"date", b.date}, {"time", b.time}, {"durationMinutes", b.duration}});
    --figures_.unanswered;
    expect_success(res, "adding a binding");
    l_.binding_unanswered.reset();
    l_.bindings[it->first].emplace_back(id_text(res.json().at("id")), b);
  }

  void write_note() {
    char id[40];
    std::uint32_t a = rng_(), b = rng_(), c = rng_(), d = rng_();
    std::snprintf(id, sizeof id, "%08x-%04x-4%03x-8%03x-%04x%08x", a, b & 0xffff, (b >> 16) & 0xfff, c & 0xfff,
                  (c >> 16) & 0xffff, d);
    // A long text: a torn write would show as a shorter one.
    std::string text = "# " + l_.username + " note " + std::to_string(l_.sequence++) + "\n";
    for (int i = 0; i < 40; ++i) text += "- line " + std::to_string(i) + " of a note that must survive whole\n";
    l_.notes_unanswered[id] = text;
    ++figures_.unanswered;
    auto res = send("POST", "/notes", {{"id", id}, {"text", text}, {"lifeRoleId", nullptr}, {"projectId", nullptr}, {"sortOrder", 0}});
    --figures_.unanswered;
    expect_success(res, "creating a note");
    l_.notes_unanswered.erase(id);
    l_.notes[id] = text;
  }

  void write_review() {
    const std::string& week = kReviewWeeks[std::uniform_int_distribution<std::size_t>(0, kReviewWeeks.size() - 1)(rng_)];
    std::string text = l_.username + " review " + std::to_string(l_.sequence++) + "\n\n- ran twice\n- read";
    auto& candidates = l_.review_candidates[week];
    candidates.insert(text);
    ++figures_.unanswered;
    auto res = send("PUT", "/reviews/" + week, {{"text", text}, {"roleRatings", json::array()}});
    --figures_.unanswered;
    expect_success(res, "writing a review");
    l_.reviews[week] = text;
    candidates = {text};
  }

  void onboard() {
    l_.onboarding_unanswered = true;
    l_.task_texts_sent.insert(onboarding_task(l_));
    ++figures_.unanswered;
    auto res = send("POST", "/onboarding", onboarding_body(l_));
    --figures_.unanswered;
    expect_success(res, "onboarding");
    l_.onboarding_unanswered = false;
    l_.onboarded = true;
    // Its task is a task of the account like the others.
    const auto done = res.json();
    for (const auto& id : done.at("taskIds").as_array()) l_.tasks[id_text(id)] = onboarding_task(l_);
  }

  Client client_;
  std::string token_;
  Ledger& l_;
  Figures& figures_;
  std::mt19937 rng_;
};

std::string integrity_check(const std::filesystem::path& database) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::string error = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return error;
  }
  std::string result;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (!result.empty()) result += "; ";
      result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
  } else {
    result = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return result;
}

json::value ok_json(const HttpResponse& res, const std::string& what) {
  if (res.status != 200) throw std::runtime_error(what + " answered " + std::to_string(res.status) + " " + res.body);
  return res.json();
}

// Compares what the restarted service holds with one account's ledger; counts lost writes, reports every fault.
long verify(const Client& client, const std::string& token, Ledger& l) {
  long lost = 0;
  Headers h = bearer(token);
  h.emplace_back("X-Client-Date", kToday);

  // Tasks and their bindings.
  auto goals = ok_json(client.get("/api/roles/goals?closed=false", h), "the task list").at("goals").as_array();
  std::map<std::string, const json::object*> stored;
  for (const auto& t : goals) {
    const auto& task = t.as_object();
    std::string text(task.at("text").as_string());
    EXPECT_TRUE(l.task_texts_sent.contains(text)) << l.username << ": a task nobody sent: " << text;
    stored[id_text(task.at("id"))] = &task;
  }
  for (const auto& [id, text] : l.tasks) {
    auto it = stored.find(id);
    if (it == stored.end()) {
      ++lost;
      ADD_FAILURE() << l.username << ": acknowledged task " << id << " (" << text << ") is gone";
      continue;
    }
    EXPECT_EQ(std::string(it->second->at("text").as_string()), text) << l.username << " task " << id;
    std::map<std::string, Binding> have;
    for (const auto& b : it->second->at("calendarBindings").as_array()) {
      const auto& o = b.as_object();
      if (o.at("isVirtual").as_bool()) continue;
      have[id_text(o.at("id"))] =
          Binding{std::string(o.at("date").as_string()), o.at("time").is_null() ? "" : std::string(o.at("time").as_string()),
                  o.at("durationMinutes").as_int64()};
    }
    std::set<std::string> known;
    for (const auto& [bid, b] : l.bindings[id]) {
      known.insert(bid);
      auto found = have.find(bid);
      if (found == have.end()) {
        ++lost;
        ADD_FAILURE() << l.username << ": acknowledged binding " << bid << " of task " << id << " is gone";
      } else {
        EXPECT_EQ(found->second, b) << l.username << ": binding " << bid << " changed";
      }
    }
    for (const auto& [bid, b] : have) {
      if (known.contains(bid)) continue;
      // Only the binding in flight at the kill may be there unacknowledged, and then whole.
      bool in_flight = l.binding_unanswered && l.binding_task == id && *l.binding_unanswered == b;
      EXPECT_TRUE(in_flight) << l.username << ": binding " << bid << " of task " << id << " nobody acknowledged";
      if (in_flight) {
        l.bindings[id].emplace_back(bid, b);
        l.binding_unanswered.reset();
      }
    }
  }
  // A task created but unanswered may be there: adopt it so that later rounds expect it.
  for (const auto& [id, task] : stored) {
    if (!l.tasks.contains(id)) l.tasks[id] = std::string(task->at("text").as_string());
  }
  l.binding_unanswered.reset();

  // Notes: whole texts only.
  auto notes = ok_json(client.get("/api/notes", h), "the notes").as_array();
  std::map<std::string, std::string> note_texts;
  for (const auto& n : notes) note_texts[id_text(n.at("id"))] = std::string(n.at("text").as_string());
  for (const auto& [id, text] : l.notes) {
    auto it = note_texts.find(id);
    if (it == note_texts.end()) {
      ++lost;
      ADD_FAILURE() << l.username << ": acknowledged note " << id << " is gone";
    } else {
      EXPECT_EQ(it->second, text) << l.username << ": note " << id << " is not what was written";
    }
  }
  for (const auto& [id, text] : note_texts) {
    if (l.notes.contains(id)) continue;
    auto sent = l.notes_unanswered.find(id);
    EXPECT_TRUE(sent != l.notes_unanswered.end()) << l.username << ": note " << id << " nobody sent";
    if (sent != l.notes_unanswered.end()) {
      EXPECT_EQ(text, sent->second) << l.username << ": unanswered note " << id << " is half-written";
      l.notes[id] = text;
    }
  }
  l.notes_unanswered.clear();

  // Reviews: the last acknowledged text, or the one in flight at the kill.
  for (auto& [week, candidates] : l.review_candidates) {
    auto review = ok_json(client.get("/api/reviews/" + week, h), "a review");
    std::string text(review.at("text").as_string());
    // No review was ever acknowledged for the week: the empty one is as good as the one in flight.
    bool held = candidates.contains(text) || (text.empty() && !l.reviews.contains(week));
    if (!held) {
      if (l.reviews.contains(week)) ++lost;
      ADD_FAILURE() << l.username << ": review of " << week << " holds \"" << text << "\", acknowledged \""
                    << (l.reviews.contains(week) ? l.reviews[week] : "") << "\"";
    }
    if (!text.empty()) l.reviews[week] = text;
    candidates = {l.reviews[week]};
  }

  // Onboarding: everything it made, or nothing.
  auto me = ok_json(client.get("/api/me", h), "the account");
  bool done = !me.at("onboardedAt").is_null();
  auto roles = ok_json(client.get("/api/roles", h), "the roles").as_array();
  int role_count = 0;
  for (const auto& r : roles) {
    for (const auto& name : onboarding_roles(l)) role_count += r.at("name").as_string() == name;
  }
  bool task_there = false;
  for (const auto& [id, task] : stored) task_there = task_there || task->at("text").as_string() == onboarding_task(l);
  if (l.onboarded && !done) {
    ++lost;
    ADD_FAILURE() << l.username << ": acknowledged onboarding is gone";
  }
  EXPECT_TRUE(done ? role_count == 2 && task_there : role_count == 0 && !task_there)
      << l.username << ": onboarding half-written (done " << done << ", roles " << role_count << ", task " << task_there << ")";
  EXPECT_TRUE(!done || l.onboarded || l.onboarding_unanswered) << l.username << ": onboarded without asking";
  l.onboarded = done;
  l.onboarding_unanswered = false;
  return lost;
}

TEST(CrashSafety, EveryAcknowledgedWriteSurvivesSigkillAndNothingHalfWrittenIsVisible) {
  const long rounds = env_number("ORBELA_CRASH_ROUNDS", 3);
  const long clients = env_number("ORBELA_CRASH_CLIENTS", 4);
  const long max_ms = env_number("ORBELA_CRASH_MAX_MS", 1500);
  const auto seed = static_cast<std::uint32_t>(env_number("ORBELA_CRASH_SEED", std::random_device{}()));
  std::printf("crash run: seed %u, %ld rounds, %ld clients, bursts up to %ld ms\n", seed, rounds, clients, max_ms);
  std::mt19937 rng(seed);

  TempDir dir;
  const auto data = dir.path() / "data";
  std::vector<Ledger> ledgers(static_cast<std::size_t>(clients));
  Figures figures;

  {
    ServerProcess server({.data_dir = data});
    for (long c = 0; c < clients; ++c) {
      auto& l = ledgers[static_cast<std::size_t>(c)];
      l.username = "writer" + std::to_string(c) + "@example.com";
      auto res = server.client().register_account(l.username, "long enough password");
      ASSERT_EQ(res.status, 201) << res.body;
    }
  }

  for (long round = 1; round <= rounds; ++round) {
    std::vector<std::string> tokens;
    {
      auto server = std::make_unique<ServerProcess>(ServerOptions{.data_dir = data});
      auto client = server->client();
      for (auto& l : ledgers) {
        auto res = client.login(l.username, "long enough password");
        ASSERT_EQ(res.status, 200) << res.body;
        tokens.emplace_back(res.json().at("token").as_string());
      }
      // The round's checks: what the previous rounds were told survived the previous kill.
      if (round > 1) {
        for (std::size_t c = 0; c < ledgers.size(); ++c) figures.lost += verify(client, tokens[c], ledgers[c]);
      }
      if (::testing::Test::HasFailure()) break;

      std::vector<std::thread> writers;
      for (std::size_t c = 0; c < ledgers.size(); ++c) {
        writers.emplace_back([&, c, s = rng()] { Writer(client, tokens[c], ledgers[c], figures, s).run(); });
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<long>(50, max_ms)(rng)));
      // A checked build's report (sanitizers) ends the service early: that is a fault, not the planned kill.
      const std::string errors = server->error_output();
      EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
      EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
      server.reset();  // SIGKILL, in the middle of whatever the writers are doing
      for (auto& w : writers) w.join();
    }
    std::string integrity = integrity_check(data / "orbela.db");
    EXPECT_EQ(integrity, "ok") << "after round " << round;
    figures.rounds = static_cast<int>(round);
    std::printf("round %ld: writes acknowledged %ld, in flight at the kill %ld, lost %ld, integrity %s\n", round,
                figures.acknowledged.load(), figures.unanswered.load(), figures.lost, integrity.c_str());
    std::fflush(stdout);
    figures.unanswered = 0;
  }

  // The last kill's checks.
  if (!::testing::Test::HasFailure()) {
    ServerProcess server({.data_dir = data});
    auto client = server.client();
    for (auto& l : ledgers) {
      auto res = client.login(l.username, "long enough password");
      ASSERT_EQ(res.status, 200) << res.body;
      figures.lost += verify(client, std::string(res.json().at("token").as_string()), l);
    }
  }
  std::printf("crash run: rounds %d, writes acknowledged %ld, writes lost %ld\n", figures.rounds,
              figures.acknowledged.load(), figures.lost);
  EXPECT_EQ(figures.lost, 0);
}

}  // namespace
}  // namespace orbela::apitest
