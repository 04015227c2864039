/*
 * Raises a database to the newest schema in the given list, starting from the highest version
 * recorded in it. A script and the row that records it commit together, so a run that stopped at a
 * failure resumes at that entry next time.
 */
#include "store/sqlite/migrations.hpp"

#include <algorithm>

#include "store/clock.hpp"

namespace orbela::store {

std::expected<std::vector<int>, std::string> migrate(Connection& conn, const std::vector<Migration>& migrations) {
  conn.exec(
      "CREATE TABLE IF NOT EXISTS schema_version ("
      " version INTEGER PRIMARY KEY,"
      " name TEXT NOT NULL,"
      " applied_at TEXT NOT NULL)");
  int current = 0;
  {
    // MAX over an empty table is NULL, so a new database counts as version 0.
    auto st = conn.prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
    if (st.step()) current = static_cast<int>(st.int64(0));
  }
  int newest = 0;
  for (const auto& m : migrations) newest = std::max(newest, m.version);
  if (current > newest) {
    return std::unexpected("the database has schema version " + std::to_string(current) +
                           ", newer than this build knows (" + std::to_string(newest) + ")");
  }

  std::vector<int> applied;
  for (const auto& m : migrations) {
    // The list must be ascending: once 3 is applied, a 2 further down would be skipped here.
    if (m.version <= current) continue;
    try {
      conn.exec("BEGIN IMMEDIATE");
      try {
        conn.exec(m.sql);
        conn.prepare("INSERT INTO schema_version (version, name, applied_at) VALUES (?, ?, ?)")
            .bind_all(m.version, std::string_view(m.name), domain::utcTimestamp(now_seconds()))
            .run();
        conn.exec("COMMIT");
      } catch (...) {
        // Without this the connection would stay inside the failed transaction after the error is
        // returned.
        conn.exec("ROLLBACK");
        throw;
      }
    } catch (const SqliteError& e) {
      return std::unexpected(std::string("migration ") + m.name + " failed: " + e.what());
    }
    applied.push_back(m.version);
    current = m.version;
  }
  return applied;
}

}  // namespace orbela::store
