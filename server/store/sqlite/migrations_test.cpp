/*
 * Runs migrate on in-memory databases, first with small hand-written lists and then with the
 * embedded one. Results are judged by the returned versions or the error text and, where leftovers
 * matter, by the tables that tables() finds in SQLite's own catalogue.
 */
#include "store/sqlite/migrations.hpp"

#include <gtest/gtest.h>

namespace orbela::store {
namespace {

std::vector<std::string> tables(Connection& c) {
  std::vector<std::string> out;
  auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  while (st.step()) out.push_back(st.text(0));
  return out;
}

TEST(Migrations, AppliesInOrderOnceAndTracksVersions) {
  Connection c(":memory:");
  std::vector<Migration> list = {
      {1, "0001_a", "CREATE TABLE a (id INTEGER PRIMARY KEY);"},
      {2, "0002_b", "CREATE TABLE b (a_id INTEGER REFERENCES a(id)); INSERT INTO a VALUES (1);"},
  };
  // Version 2 inserts into the table that version 1 creates, so the wrong order would fail.
  EXPECT_EQ(migrate(c, list).value(), (std::vector<int>{1, 2}));
  EXPECT_EQ(migrate(c, list).value(), std::vector<int>{}) << "a second start applies nothing";
  list.push_back({3, "0003_c", "ALTER TABLE a ADD COLUMN name TEXT;"});
  EXPECT_EQ(migrate(c, list).value(), std::vector<int>{3});
  EXPECT_EQ(tables(c), (std::vector<std::string>{"a", "b", "schema_version"}));
}

TEST(Migrations, AFailingMigrationLeavesNothingBehind) {
  Connection c(":memory:");
  std::vector<Migration> list = {
      {1, "0001_a", "CREATE TABLE a (id INTEGER);"},
      {2, "0002_broken", "CREATE TABLE b (id INTEGER); INSERT INTO nowhere VALUES (1);"},
      {3, "0003_c", "CREATE TABLE c (id INTEGER);"},
  };
  // Table b is created before the second statement of its script fails, so its absence below shows
  // that the whole script is undone.
  auto r = migrate(c, list);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("0002_broken"), std::string::npos) << r.error();
  EXPECT_EQ(tables(c), (std::vector<std::string>{"a", "schema_version"})) << "b rolled back, c never tried";
}

TEST(Migrations, RefusesADatabaseNewerThanTheBuild) {
  Connection c(":memory:");
  ASSERT_TRUE(migrate(c, {{1, "0001_a", "SELECT 1;"}, {2, "0002_b", "SELECT 1;"}}));
  // The database is at 2 and this list ends at 1, so it is refused.
  auto r = migrate(c, {{1, "0001_a", "SELECT 1;"}});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("newer"), std::string::npos);
}

TEST(Migrations, EmbeddedListIsNumberedFromOneWithoutGaps) {
  const auto& list = embedded_migrations();
  ASSERT_FALSE(list.empty());
  // Index 0 must hold version 1, index 1 version 2: a gap, duplicate or swap breaks the match.
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].version, static_cast<int>(i + 1)) << list[i].name;
  }
  Connection c(":memory:");
  auto r = migrate(c, list);
  EXPECT_TRUE(r) << (r ? "" : r.error());
}

}  // namespace
}  // namespace orbela::store
