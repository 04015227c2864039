// What only the PostgreSQL store does: the pool, retried transactions, the error mapping and migrations under
// concurrent starts. Each test gets a fresh database on the server of ORBELA_TEST_POSTGRES_URL (skipped without).
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdlib>
#include <future>
#include <thread>

#include "store/postgres/pg.hpp"

namespace orbela::store::pg {
namespace {

using namespace std::chrono_literals;

class Postgres : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* url = std::getenv("ORBELA_TEST_POSTGRES_URL");
    if (!url || !*url) GTEST_SKIP() << "ORBELA_TEST_POSTGRES_URL is not set";
    server_ = url;
    name_ = "orbela_u_" + std::to_string(::getpid()) + "_" + std::to_string(++counter_);
    admin([&](pqxx::nontransaction& t) { t.exec("CREATE DATABASE " + t.quote_name(name_)); });
    auto slash = server_.find('/', server_.find("://") + 3);
    url_ = server_.substr(0, slash) + "/" + name_;
  }
  void TearDown() override {
    if (name_.empty()) return;
    admin([&](pqxx::nontransaction& t) { t.exec("DROP DATABASE IF EXISTS " + t.quote_name(name_) + " WITH (FORCE)"); });
  }
  template <typename F>
  void admin(F&& f) {
    pqxx::connection c(server_);
    pqxx::nontransaction t(c);
    f(t);
  }

  std::string server_, name_, url_;
  static inline int counter_ = 0;
};

TEST_F(Postgres, AnExhaustedPoolWaitsForAConnectionAndTimesOutOnlyPastItsWait) {
  Pool pool(url_, 1, 300ms);
  auto held = std::make_optional(pool.acquire());
  EXPECT_THROW(pool.acquire(), PoolTimeout);

  // The next one waits for the held connection and gets it when it comes back.
  Pool patient(url_, 1, 10s);
  std::optional<Pool::Lease> first(patient.acquire());
  const int pid = (*first)->backend_pid();
  auto waiting = std::async(std::launch::async, [&] { return patient.acquire()->backend_pid(); });
  EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout) << "no second connection past the size";
  first.reset();
  EXPECT_EQ(waiting.get(), pid) << "the same connection, handed over";

  held.reset();
  auto r = read(pool, [](Tx& tx) -> Result<int> { return tx.exec("SELECT 1")[0][0].as<int>(); });
  ASSERT_TRUE(r);
  EXPECT_EQ(pool.open_connections(), 1u);
}

TEST_F(Postgres, AConnectionTheServerDroppedIsReplaced) {
  Pool pool(url_, 1);
  auto pid = [&] {
    return read(pool, [](Tx& tx) -> Result<int> { return tx.exec("SELECT pg_backend_pid()")[0][0].as<int>(); });
  };
  auto before = pid();
  ASSERT_TRUE(before);
  admin([&](pqxx::nontransaction& t) { t.exec_params("SELECT pg_terminate_backend($1)", *before); });
  std::this_thread::sleep_for(100ms);
  auto after = pid();
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_NE(*after, *before);
  EXPECT_EQ(pool.open_connections(), 1u);
}

TEST_F(Postgres, ASerializationFailureRunsTheBodyAgain) {
  Pool pool(url_, 2);
  ASSERT_TRUE(write(pool, [](Tx& tx) -> Result<void> {
    tx.exec("CREATE TABLE counter (id INT PRIMARY KEY, n BIGINT NOT NULL)");
    tx.exec("INSERT INTO counter VALUES (1, 0)");
    return {};
  }));
  // Both first attempts read 0 before either writes: one of them must lose and run again.
  std::atomic<int> attempts{0};
  std::barrier both_read(2);
  auto increment = [&] {
    return write(
        pool,
        [&](Tx& tx) -> Result<void> {
          const int attempt = ++attempts;
          auto n = tx.exec("SELECT n FROM counter WHERE id = 1")[0][0].as<std::int64_t>();
          if (attempt <= 2) both_read.arrive_and_wait();
          tx.exec("UPDATE counter SET n = $1 WHERE id = 1", n + 1);
          return {};
        },
        Isolation::serializable);
  };
  auto a = std::async(std::launch::async, increment);
  auto b = std::async(std::launch::async, increment);
  EXPECT_TRUE(a.get());
  EXPECT_TRUE(b.get());
  EXPECT_EQ(attempts.load(), 3);
  auto n = read(pool, [](Tx& tx) -> Result<std::int64_t> {
    return tx.exec("SELECT n FROM counter")[0][0].as<std::int64_t>();
  });
  EXPECT_EQ(n.value(), 2) << "no increment lost";
}

TEST_F(Postgres, ConstraintFailuresAreConflictsAndAFailedBodyKeepsNothing) {
  Pool pool(url_, 1);
  ASSERT_TRUE(write(pool, [](Tx& tx) -> Result<void> {
    tx.exec("CREATE TABLE names (name TEXT PRIMARY KEY)");
    tx.exec("INSERT INTO names VALUES ($1)", std::string_view("ann"));
    return {};
  }));
  int runs = 0;
  auto dup = write(pool, [&](Tx& tx) -> Result<void> {
    ++runs;
    tx.exec("INSERT INTO names VALUES ($1)", "ann");
    return {};
  });
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error().kind, StoreError::Kind::conflict);
  EXPECT_EQ(dup.error().message.find("names"), std::string::npos) << "the database's message is not answered";
  EXPECT_EQ(runs, 1) << "a conflict is not retried";

  auto refused = write(pool, [&](Tx& tx) -> Result<void> {
    tx.exec("INSERT INTO names VALUES ($1)", "bob");
    return std::unexpected(StoreError::not_found());
  });
  ASSERT_FALSE(refused);
  auto count = read(pool, [](Tx& tx) -> Result<std::int64_t> {
    return tx.exec("SELECT count(*) FROM names")[0][0].as<std::int64_t>();
  });
  EXPECT_EQ(count.value(), 1) << "an error from the body rolls its writes back";
}

TEST_F(Postgres, NodesStartingTogetherApplyEachMigrationOnce) {
  const auto& migrations = embedded_migrations();
  ASSERT_FALSE(migrations.empty());
  std::vector<std::future<std::expected<std::vector<int>, std::string>>> starts;
  std::vector<std::unique_ptr<Pool>> pools;
  for (int i = 0; i < 3; ++i) pools.push_back(std::make_unique<Pool>(url_, 1));
  for (auto& p : pools) starts.push_back(std::async(std::launch::async, [&] { return migrate(*p, migrations); }));
  std::size_t applied = 0;
  for (auto& s : starts) {
    auto r = s.get();
    ASSERT_TRUE(r) << r.error();
    applied += r->size();
  }
  EXPECT_EQ(applied, migrations.size()) << "each migration applied by exactly one node";
  auto versions = read(*pools[0], [](Tx& tx) -> Result<std::int64_t> {
    return tx.exec("SELECT count(*) FROM schema_version")[0][0].as<std::int64_t>();
  });
  EXPECT_EQ(versions.value(), static_cast<std::int64_t>(migrations.size()));
  auto again = migrate(*pools[1], migrations);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->empty());
}

TEST(PostgresUrl, PasswordsAreLeftOutOfWhatIsShown) {
  struct Case {
    const char* url;
    const char* shown;
  };
  for (const auto& c : std::vector<Case>{
           {"postgresql://ann:secret@db.example:5432/orbela", "postgresql://ann:***@db.example:5432/orbela"},
           {"postgres://ann@db.example/orbela", "postgres://ann@db.example/orbela"},
           {"postgresql://db.example/orbela?user=ann&password=secret&sslmode=require",
            "postgresql://db.example/orbela?user=ann&password=***&sslmode=require"},
           {"postgresql://ann:p%40ss@db/o", "postgresql://ann:***@db/o"},
       }) {
    EXPECT_EQ(redact_url(c.url), c.shown);
  }
}

}  // namespace
}  // namespace orbela::store::pg
