#include "store/postgres/pg.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

#include "store/clock.hpp"

namespace orbela::store::pg {

Connection::Connection(const std::string& url) : conn_(url) {
  conn_.set_client_encoding("UTF8");
}

const std::string& Connection::statement(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  std::string name = "s" + std::to_string(statements_.size() + 1);
  conn_.prepare(name, sql);
  return statements_.emplace(sql, std::move(name)).first->second;
}

Pool::Pool(std::string url, std::size_t size, std::chrono::milliseconds wait)
    : url_(std::move(url)), size_(std::max<std::size_t>(size, 1)), wait_(wait) {}

Pool::Lease::~Lease() {
  if (pool_ && conn_) pool_->give_back(std::move(conn_), discard_);
}

Pool::Lease Pool::acquire() {
  std::unique_lock lock(mutex_);
  if (!freed_.wait_for(lock, wait_, [&] { return !idle_.empty() || open_ < size_; })) {
    throw PoolTimeout("no database connection came free within " + std::to_string(wait_.count()) + " ms");
  }
  while (!idle_.empty()) {
    auto conn = std::move(idle_.back());
    idle_.pop_back();
    if (conn->raw().is_open()) return Lease(*this, std::move(conn));
    --open_;  // closed by the server while idle: replaced below
  }
  ++open_;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<Connection>(url_));
  } catch (...) {
    lock.lock();
    --open_;
    freed_.notify_one();
    throw;
  }
}

std::size_t Pool::open_connections() {
  std::lock_guard lock(mutex_);
  return open_;
}

void Pool::give_back(std::unique_ptr<Connection> conn, bool discard) {
  if (discard || !conn->raw().is_open()) {
    conn.reset();  // closes it outside the pool's books
    std::lock_guard lock(mutex_);
    --open_;
  } else {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(conn));
  }
  freed_.notify_one();
}

namespace {

std::unique_ptr<pqxx::transaction_base> begin(pqxx::connection& c, bool read_only, Isolation isolation) {
  using pqxx::isolation_level;
  using pqxx::readwrite_policy;
  if (isolation == Isolation::statement) return std::make_unique<pqxx::nontransaction>(c);
  if (read_only) {
    switch (isolation) {
      case Isolation::read_committed:
        return std::make_unique<pqxx::transaction<isolation_level::read_committed, readwrite_policy::read_only>>(c);
      case Isolation::repeatable_read:
        return std::make_unique<pqxx::transaction<isolation_level::repeatable_read, readwrite_policy::read_only>>(c);
      case Isolation::serializable:
      case Isolation::statement:
        return std::make_unique<pqxx::transaction<isolation_level::serializable, readwrite_policy::read_only>>(c);
    }
  }
  switch (isolation) {
    case Isolation::read_committed:
      return std::make_unique<pqxx::transaction<isolation_level::read_committed, readwrite_policy::read_write>>(c);
    case Isolation::repeatable_read:
      return std::make_unique<pqxx::transaction<isolation_level::repeatable_read, readwrite_policy::read_write>>(c);
    case Isolation::serializable:
    case Isolation::statement:
      break;
  }
  return std::make_unique<pqxx::transaction<isolation_level::serializable, readwrite_policy::read_write>>(c);
}

}  // namespace

Tx::Tx(Connection& conn, bool read_only, Isolation isolation)
    : conn_(conn), txn_(begin(conn.raw(), read_only, isolation)) {}

void Tx::advance_data_version(std::int64_t account) {
  static const std::string advance = rules::advance_data_version("$1");
  exec(advance, account);
}

void Tx::commit() {
  if (account_) advance_data_version(*account_);
  txn_->commit();
}

namespace {
// Any fixed number: the lock that one starting node holds while it brings the schema up to date.
constexpr std::int64_t kMigrationLock = 0x4f52424d4947;
}  // namespace

namespace detail {

void log_failure(const char* what, const std::exception& e) {
  // The first line only: PostgreSQL's DETAIL line quotes the values of the row (a username, a hash).
  std::string_view message = e.what();
  message = message.substr(0, message.find('\n'));
  std::fprintf(stderr, "orbela-server: database: %s: %.*s\n", what, static_cast<int>(message.size()), message.data());
}

namespace {
std::atomic<bool> outage{false};
}  // namespace

void note_unreachable(const std::exception& e) {
  if (!outage.exchange(true)) log_failure("unreachable, answering 503 until it is back", e);
}

void note_reachable() {
  if (outage.load(std::memory_order_relaxed) && outage.exchange(false)) {
    std::fprintf(stderr, "orbela-server: database: reachable again\n");
  }
}

bool in_outage() { return outage.load(std::memory_order_relaxed); }

void pause_before_retry(int attempt) {
  thread_local std::minstd_rand random(std::random_device{}());
  int ceiling = 5 << std::min(attempt, 6);  // 10, 20, 40 … ms
  std::this_thread::sleep_for(std::chrono::milliseconds(random() % ceiling));
}

}  // namespace detail

std::expected<std::vector<int>, std::string> migrate(Pool& pool, const std::vector<Migration>& migrations) {
  try {
    auto lease = pool.acquire();
    auto& c = lease->raw();
    {
      pqxx::nontransaction n(c);
      n.exec_params("SELECT pg_advisory_lock($1)", kMigrationLock);
    }
    struct Unlock {
      pqxx::connection& c;
      ~Unlock() {
        try {
          pqxx::nontransaction n(c);
          n.exec_params("SELECT pg_advisory_unlock($1)", kMigrationLock);
        } catch (...) {
        }
      }
    } unlock{c};

    int current = 0;
    {
      pqxx::work w(c);
      w.exec(
          "CREATE TABLE IF NOT EXISTS schema_version ("
          " version BIGINT PRIMARY KEY,"
          " name TEXT NOT NULL,"
          " applied_at TEXT NOT NULL)");
      current = w.exec("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0][0].as<int>();
      w.commit();
    }
    int newest = 0;
    for (const auto& m : migrations) newest = std::max(newest, m.version);
    if (current > newest) {
      return std::unexpected("the database has schema version " + std::to_string(current) +
                             ", newer than this build knows (" + std::to_string(newest) + ")");
    }
    std::vector<int> applied;
    for (const auto& m : migrations) {
      if (m.version <= current) continue;
      try {
        pqxx::work w(c);
        w.exec(m.sql);
        w.exec_params("INSERT INTO schema_version (version, name, applied_at) VALUES ($1, $2, $3)", m.version,
                      std::string(m.name), domain::utcTimestamp(now_seconds()));
        w.commit();
      } catch (const pqxx::failure& e) {
        return std::unexpected(std::string("migration ") + m.name + " failed: " + e.what());
      }
      applied.push_back(m.version);
      current = m.version;
    }
    return applied;
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::string redact_url(const std::string& url) {
  // scheme://user:password@host… → scheme://user:***@host…
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  auto at = url.find('@', scheme + 3);
  auto slash = url.find('/', scheme + 3);
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) {
    // No user part; a password may still come as a query parameter.
    auto q = url.find("password=");
    if (q == std::string::npos) return url;
    auto end = url.find('&', q);
    return url.substr(0, q) + "password=***" + (end == std::string::npos ? "" : url.substr(end));
  }
  auto colon = url.find(':', scheme + 3);
  std::string out = url;
  if (colon != std::string::npos && colon < at) out = url.substr(0, colon + 1) + "***" + url.substr(at);
  auto q = out.find("password=");
  if (q != std::string::npos) {
    auto end = out.find('&', q);
    out = out.substr(0, q) + "password=***" + (end == std::string::npos ? "" : out.substr(end));
  }
  return out;
}

}  // namespace orbela::store::pg
