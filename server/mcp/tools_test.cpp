// The assistant's tools over a real store: refusals come back as error results naming what to fix, and the
// writes land where the lists read them.
#include "mcp/tools.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <filesystem>
#include <random>
#include <set>

#include "app/areas/areas.hpp"
#include "app/tasks/tasks.hpp"
#include "store/sqlite/open.hpp"
#include "store/store.hpp"
#include "store/tasks.hpp"

namespace orbela::mcp {
namespace {

namespace json = boost::json;

// The store with its task repository's list reads counted.
class CountingStore final : public store::Store {
 public:
  // The wrapped task repository is fetched once, here, and kept by reference, so the inner store
  // must outlive this object.
  explicit CountingStore(store::Store& inner) : inner_(inner), tasks_(inner.tasks()) {}
  int reminder_runs() const { return tasks_.reminder_runs; }
  int week_reads() const { return tasks_.week_reads; }

  // The one accessor that does not hand out the inner store's own repository. Calls are counted
  // when they come through here; a call made on the inner store directly leaves the counters
  // alone.
  store::TaskRepository& tasks() override { return tasks_; }
  store::AreaRepository& areas() override { return inner_.areas(); }
  store::NoteRepository& notes() override { return inner_.notes(); }
  store::TrashRepository& trash() override { return inner_.trash(); }
  store::OnboardingRepository& onboarding() override { return inner_.onboarding(); }
  store::ApiKeyRepository& api_keys() override { return inner_.api_keys(); }
  store::FeedbackRepository& feedback() override { return inner_.feedback(); }
  store::SessionRepository& sessions() override { return inner_.sessions(); }
  store::CalendarRepository& calendars() override { return inner_.calendars(); }
  store::Result<store::Account> create_account(const store::NewAccount& a) override { return inner_.create_account(a); }
  store::Result<store::Account> find_account(std::int64_t u) override { return inner_.find_account(u); }
  store::Result<store::Account> find_account_by_key(const std::string& k) override {
    return inner_.find_account_by_key(k);
  }
  store::Result<std::int64_t> data_version(std::int64_t u) override { return inner_.data_version(u); }
  store::Result<store::Account> google_account(const std::string& s, const std::string& n, const std::string& k,
                                               bool take_over, std::int64_t now) override {
    return inner_.google_account(s, n, k, take_over, now);
  }
  store::Result<store::Account> link_google(std::int64_t u, const std::string& s) override {
    return inner_.link_google(u, s);
  }
  store::Result<void> add_refresh_token(const store::NewRefreshToken& t) override {
    return inner_.add_refresh_token(t);
  }
  store::Result<store::Rotation> rotate_refresh_token(const std::string& h, store::NewRefreshToken r,
                                                      std::int64_t now) override {
    // The replacement token arrives by value, so it is moved on to the inner store and must not be
    // read after this call.
    return inner_.rotate_refresh_token(h, std::move(r), now);
  }
  store::Result<void> record_app_signin(const std::string& c, std::int64_t u, const std::string& h,
                                        std::int64_t now, std::int64_t e) override {
    return inner_.record_app_signin(c, u, h, now, e);
  }
  store::Result<std::int64_t> redeem_app_signin(const std::string& c, const std::string& h, std::int64_t now,
                                                int max_wrong) override {
    return inner_.redeem_app_signin(c, h, now, max_wrong);
  }

 private:
  // Passes every call to the real repository unchanged, so results and writes are the real ones. A
  // new method on the task repository interface needs its forwarder here, with a counter if a test
  // is to watch it.
  struct Tasks final : store::TaskRepository {
    explicit Tasks(store::TaskRepository& r) : inner(r) {}
    store::TaskRepository& inner;
    int reminder_runs = 0;
    int week_reads = 0;

    store::Result<void> ensure_reminder_tasks(std::int64_t u, const std::string& today, std::int64_t now) override {
      // Counted before forwarding, so a call that the inner repository fails still counts as a
      // run.
      ++reminder_runs;
      return inner.ensure_reminder_tasks(u, today, now);
    }
    store::Result<std::vector<domain::Task>> week_candidates(std::int64_t u, domain::Date monday,
                                                             store::WeekList list) override {
      // One count per call, whichever list is asked for: reading two lists of the same week
      // separately would count as two.
      ++week_reads;
      return inner.week_candidates(u, monday, list);
    }
    store::Result<store::RoleListCandidates> role_candidates(std::int64_t u, std::optional<std::int64_t> role,
                                                             domain::RoleListKind kind, domain::Date today) override {
      return inner.role_candidates(u, role, kind, today);
    }
    store::Result<domain::Task> find_task(std::int64_t u, std::int64_t t) override { return inner.find_task(u, t); }
    store::Result<domain::Task> create_task(std::int64_t u, const domain::Task& t, const std::string& now) override {
      return inner.create_task(u, t, now);
    }
    store::Result<domain::Task> update_task(std::int64_t u, std::int64_t t, const domain::TaskFields& f,
                                            const std::string& at) override {
      return inner.update_task(u, t, f, at);
    }
    store::Result<void> delete_task(std::int64_t u, std::int64_t t, const std::string& at) override {
      return inner.delete_task(u, t, at);
    }
    store::Result<domain::CalendarBinding> add_binding(std::int64_t u, std::int64_t t, const domain::CalendarBinding& b,
                                                       const std::string& now) override {
      return inner.add_binding(u, t, b, now);
    }
    store::Result<domain::CalendarBinding> update_binding(std::int64_t u, std::int64_t t, std::int64_t b,
                                                          const domain::BindingPatch& p,
                                                          const std::string& now) override {
      return inner.update_binding(u, t, b, p, now);
    }
    store::Result<void> remove_binding(std::int64_t u, std::int64_t t, std::int64_t b,
                                       const std::string& now) override {
      return inner.remove_binding(u, t, b, now);
    }
    store::Result<domain::BindingRepeat> add_repeat(std::int64_t u, std::int64_t t, const domain::BindingRepeat& r,
                                                    const std::string& now) override {
      return inner.add_repeat(u, t, r, now);
    }
    store::Result<domain::BindingRepeat> update_repeat(std::int64_t u, std::int64_t t, std::int64_t r,
                                                       const domain::BindingRepeat& rule,
                                                       const std::string& now) override {
      return inner.update_repeat(u, t, r, rule, now);
    }
    store::Result<void> remove_repeat(std::int64_t u, std::int64_t t, std::int64_t r) override {
      return inner.remove_repeat(u, t, r);
    }
  };

  store::Store& inner_;
  // Held by value, so the reference returned by tasks() is valid for as long as this store lives,
  // and the counts start at zero with each new one.
  Tasks tasks_;
};

// Gives each test its own database file with one account in it. Tests reach the tools through
// call() for the raw result, or through structured() when the call has to succeed.
class McpTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number and the process id together keep test processes running at the same time
    // out of each other's directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("orbela-mcp-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    auto opened = store::open_sqlite_store((dir_ / "test.db").string());
    // A fatal failure leaves SetUp at this point, so the next line never takes a store out of a
    // failed result. TearDown still runs then, and resetting the null store_ does nothing.
    ASSERT_TRUE(opened) << opened.error();
    store_ = std::move(*opened);
    user_ = store_->create_account(store::NewAccount{"ann", "ann", std::nullopt, std::nullopt}).value().id;
  }
  void TearDown() override {
    // The store goes first, so that it is destroyed before the directory holding its database file
    // is deleted.
    store_.reset();
    std::filesystem::remove_all(dir_);
  }

  // Wednesday 2026-03-04, 09:00 UTC.
  PlannerTools tools() const {
    // The date and the Unix time describe the same moment and have to be changed together. A new
    // PlannerTools is built on each use, so what one call leaves for the next lives in the store.
    return PlannerTools{*store_, app::Caller{user_, *domain::parseDateKey("2026-03-04"), 1772614800}};
  }
  // Parses the arguments as the JSON text a client would send; text that is malformed or not an
  // object throws. An empty optional means the tool name is unknown, which fails the test and
  // yields an empty object.
  json::object call(std::string_view name, std::string_view arguments) const {
    auto result = tools().call(name, json::parse(arguments).as_object());
    EXPECT_TRUE(result) << name;
    return result ? *result : json::object{};
  }
  // Checks that the call was not refused, then returns a copy of its structured content. Setup
  // steps use it too, so a refused setup call is reported with its full result. Without structured
  // content the object is empty, and a later at() on it throws.
  json::object structured(std::string_view name, std::string_view arguments) const {
    auto result = call(name, arguments);
    EXPECT_EQ(result.at("isError"), false) << json::serialize(result);
    return result.contains("structuredContent") ? result.at("structuredContent").as_object() : json::object{};
  }

  std::filesystem::path dir_;
  std::unique_ptr<store::Store> store_;
  std::int64_t user_ = 0;
};

TEST_F(McpTools, EveryToolIsDescribedWithObjectSchemas) {
  std::set<std::string> names;
  for (const auto& tool : tools().describe()) {
    const auto& t = tool.as_object();
    names.insert(std::string(t.at("name").as_string()));
    EXPECT_FALSE(t.at("description").as_string().empty());
    EXPECT_EQ(t.at("inputSchema").at("type"), "object") << t.at("name");
    EXPECT_EQ(t.at("outputSchema").at("type"), "object") << t.at("name");
  }
  // Compared as a set, so the order of the descriptions does not matter, but adding, renaming or
  // dropping a tool means changing this list.
  EXPECT_EQ(names, (std::set<std::string>{"read_week", "list_roles", "list_tasks", "create_task", "update_task",
                                          "complete_task", "postpone_task", "place_task", "list_goals", "create_goal",
                                          "list_notes", "create_note", "read_review", "write_review"}));
  // An unknown name gives an empty optional rather than an error result, which lets the caller
  // tell a missing tool from a refused call.
  EXPECT_FALSE(tools().call("drop_tables", json::object{}));
}

TEST_F(McpTools, RefusalsAreErrorResultsThatSayWhatToFix) {
  // A task that exists, so the rows using its id are refused for their date, time, until or
  // deadline and not for the id.
  const auto task =
      std::string(structured("create_task", R"({"text":"Call the bank"})").at("task").at("id").as_string());
  // Each row is one refused call and the start of its message, mostly the name of the argument at
  // fault. Some values are well formed but impossible: 2026-02-30 has the shape of a date, yet
  // that February has 28 days. The postpone row uses the fixture's own today, 2026-03-04, showing
  // that until must be strictly later.
  struct Case {
    const char* tool;
    std::string arguments;
    const char* starts_with;
  } cases[] = {
      {"complete_task", R"({"taskId":"987654"})", "No such task"},
      {"complete_task", R"({"taskId":"not-an-id"})", "No such task"},
      {"complete_task", "{}", "taskId "},
      {"place_task", R"({"taskId":")" + task + R"(","date":"2026-02-30"})", "date "},
      {"place_task", R"({"taskId":")" + task + R"(","date":"2026-03-05","time":"25:00"})", "time "},
      {"postpone_task", R"({"taskId":")" + task + R"(","until":"2026-03-04"})", "until must be a date after today"},
      {"create_task", R"({"text":"   "})", "text "},
      {"create_task", R"({"text":"x","priority":"urgent"})", "priority "},
      {"create_task", R"({"text":"x","roleIds":["12345"]})", "roleIds"},
      {"update_task", R"({"taskId":")" + task + R"(","deadline":"soon"})", "deadline "},
      {"list_tasks", R"({"tab":"someday"})", "tab "},
      {"list_tasks", R"({"roleId":"12345"})", "No such role"},
      {"create_goal", R"({"title":"Run a marathon","kind":"wish"})", "kind "},
      {"read_week", R"({"date":"03/04/2026"})", "date "},
      {"write_review", "{}", "text "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    auto result = call(c.tool, c.arguments);
    EXPECT_EQ(result.at("isError"), true) << json::serialize(result);
    // A refusal carries its sentence in content alone, so a client cannot mistake it for a record.
    EXPECT_FALSE(result.contains("structuredContent"));
    std::string text(result.at("content").at(0).at("text").as_string());
    EXPECT_TRUE(text.starts_with(c.starts_with)) << text;
  }
  // The table checks beginnings; this pins one whole sentence, including the part that tells the
  // assistant which tools supply valid ids.
  EXPECT_EQ(call("complete_task", R"({"taskId":"987654"})").at("content").at(0).at("text"),
            "No such task. Task ids come from read_week or list_tasks.");
}

TEST_F(McpTools, APlacementWithoutALengthTakesHalfAnHourAtATimeAndNoneAllDay) {
  const auto task = std::string(structured("create_task", R"({"text":"Dentist"})").at("task").at("id").as_string());
  // The placement is a fragment of JSON members without braces, joined after the task id in the
  // loop. With id 7 the second row becomes {"taskId":"7","date":"2026-03-06"}: no time, so an
  // all-day placement of 0 minutes.
  const struct {
    const char* placement;
    std::int64_t minutes;
  } cases[] = {
      {R"("date":"2026-03-05","time":"10:00")", app::kDefaultPlacementMinutes},
      {R"("date":"2026-03-06")", 0},
      {R"("date":"2026-03-07","time":"08:00","durationMinutes":90)", 90},
  };
  for (const auto& c : cases) {
    auto placed = structured("place_task", R"({"taskId":")" + task + R"(",)" + c.placement + "}");
    // as_int64 throws unless the number is stored as a signed integer, so the kind of the value is
    // checked along with its size.
    EXPECT_EQ(placed.at("binding").at("durationMinutes").as_int64(), c.minutes) << c.placement;
  }
  // The first row would follow any change to the constant, so the half hour itself is pinned here.
  EXPECT_EQ(app::kDefaultPlacementMinutes, 30);
}

TEST_F(McpTools, AWeekIsReadOnceWithItsDueRemindersMadeOnce) {
  const auto task = std::string(structured("create_task", R"({"text":"Dentist"})").at("task").at("id").as_string());
  structured("place_task", R"({"taskId":")" + task + R"(","date":"2026-03-05","time":"10:00"})");
  // Wrapped after the task is created and placed through the plain store, so the counters see
  // nothing but the read_week call below.
  CountingStore counted(*store_);
  PlannerTools counting{counted, app::Caller{user_, *domain::parseDateKey("2026-03-04"), 1772614800}};
  // With no date the week is that of the caller's today: 2026-03-04 falls in Monday 2 to Sunday 8
  // March, which holds the placement on the 5th.
  auto result = counting.call("read_week", json::object{});
  ASSERT_TRUE(result);
  const auto& week = result->at("structuredContent").as_object();
  // The same task shows up both in the calendar and in the plan. With both sections filled, a
  // single week read below means they were built from one fetch.
  EXPECT_EQ(week.at("withoutRole").at("calendar").as_array().size(), 1u);
  EXPECT_EQ(week.at("withoutRole").at("plan").as_array().size(), 1u);
  EXPECT_EQ(counted.week_reads(), 1);
  EXPECT_EQ(counted.reminder_runs(), 1);
}

TEST_F(McpTools, WritesLandWhereTheListsReadThem) {
  // The same user and moment as tools(), so the role made directly through the application layer
  // belongs to the account the tools act for.
  const app::Caller caller{user_, *domain::parseDateKey("2026-03-04"), 1772614800};
  app::RoleChanges work;
  work.name = "Work";
  const auto role = app::AreaOperations{*store_}.create_role(caller, work).value().id;
  // Create tools wrap the new record under a key such as "task"; this takes the id out as the
  // string that later arguments expect.
  auto id_of = [](const json::object& o, std::string_view key) { return std::string(o.at(key).at("id").as_string()); };

  const auto report =
      id_of(structured("create_task", R"({"text":"Write the report","roleIds":[")" + role + R"("]})"), "task");
  const auto errand = id_of(structured("create_task", R"({"text":"Renew the passport"})"), "task");
  structured("place_task", R"({"taskId":")" + report + R"(","date":"2026-03-06","time":"10:00"})");
  auto postponed = structured("postpone_task", R"({"taskId":")" + errand + R"(","until":"2026-03-20"})").at("task");
  EXPECT_EQ(postponed.at("startAt"), "2026-03-20");

  // Any date of the week reads the same week, grouped by role.
  auto week = structured("read_week", R"({"date":"2026-03-08"})");
  // 2026-03-08 is a Sunday, so it closes the week begun on Monday the 2nd instead of opening the
  // next one.
  EXPECT_EQ(week.at("weekStart"), "2026-03-02");
  EXPECT_EQ(week.at("weekEnd"), "2026-03-08");
  const auto& group = week.at("roles").at(0).as_object();
  EXPECT_EQ(group.at("id").as_string(), role);
  // Fatal, because the next line indexes the first entry.
  ASSERT_EQ(group.at("calendar").as_array().size(), 1u);
  EXPECT_EQ(group.at("calendar").at(0).at("calendarBindings").at(0).at("time"), "10:00");
  EXPECT_EQ(group.at("plan").at(0).at("text"), "Write the report");

  // Postponing to 2026-03-20 put the start after today, which moves the errand to the paused tab;
  // the report, never postponed, stays out of it.
  auto paused = structured("list_tasks", R"({"tab":"paused"})").at("tasks").as_array();
  ASSERT_EQ(paused.size(), 1u);
  EXPECT_EQ(paused[0].at("id").as_string(), errand);
  EXPECT_EQ(structured("list_tasks", R"({"roleId":")" + role + R"("})").at("tasks").as_array().size(), 1u);

  structured("create_goal", R"({"title":"Sail around Sicily","kind":"dream","roleId":")" + role + R"("})");
  // Neither kind nor role is given: the goal is listed under goalsWithoutRole and stays out of the
  // dream list below.
  structured("create_goal", R"({"title":"Ship the release"})");
  auto roles = structured("list_roles", "{}");
  EXPECT_EQ(roles.at("roles").at(0).at("goals").at(0).at("title"), "Sail around Sicily");
  EXPECT_EQ(roles.at("goalsWithoutRole").at(0).at("title"), "Ship the release");
  auto dreams = structured("list_goals", R"({"kind":"dream"})").at("goals").as_array();
  ASSERT_EQ(dreams.size(), 1u);
  EXPECT_EQ(dreams[0].at("stage"), 0);

  structured("create_note", R"({"text":"Agenda for Monday","roleId":")" + role + R"("})");
  structured("create_note", R"({"text":"Groceries"})");
  auto notes = structured("list_notes", R"({"roleId":")" + role + R"("})").at("notes").as_array();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].at("text"), "Agenda for Monday");
  // Without a role the list holds both notes, the one tied to the role and the one without.
  EXPECT_EQ(structured("list_notes", "{}").at("notes").as_array().size(), 2u);

  // The review is written under a Tuesday and read back with no week, meaning today's, a
  // Wednesday. Both dates belong to the week of 2 March, so they reach the same review.
  structured("write_review", R"({"week":"2026-03-03","text":"A good week."})");
  EXPECT_EQ(structured("read_review", "{}").at("review").at("text"), "A good week.");
  // The 9th is the following Monday, a week with no review yet: reading it succeeds with empty
  // text and is not a refusal.
  EXPECT_EQ(structured("read_review", R"({"week":"2026-03-09"})").at("review").at("text"), "");
}

}  // namespace
}  // namespace orbela::mcp
