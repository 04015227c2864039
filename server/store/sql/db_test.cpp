// The database layer's own rules: placeholders as SQLite takes them, and reading a row whichever database wrote it.
#include <gtest/gtest.h>

#include "store/sql/db.hpp"
#include "store/sql/dialect.hpp"

namespace orbela::store::sql {
namespace {

// The table covers a two-digit number, a repeated placeholder, scalar and array casts,
// placeholders inside both kinds of quotes, a cast on a column, and a lone $ at the end of the
// text.
TEST(SqlPlaceholders, AreNumberedForSqliteWithPostgresTypesDroppedAndLiteralsLeftAlone) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"SELECT 1 FROM t WHERE a = $1 AND b = $12", "SELECT 1 FROM t WHERE a = ?1 AND b = ?12"},
      {"($2::bigint IS NULL OR id = $2)", "(?2 IS NULL OR id = ?2)"},
      {"id = ANY($1::bigint[]) AND c = $3::text", "id = ANY(?1) AND c = ?3"},
      {"SELECT '$1', \"$2\" FROM t WHERE x = $1", "SELECT '$1', \"$2\" FROM t WHERE x = ?1"},
      {"SELECT a::text FROM t WHERE p = '$'", "SELECT a::text FROM t WHERE p = '$'"},
      {"price > $", "price > $"},
  };
  // Printing the input names the failing case, since all share one assertion.
  for (const auto& c : cases) EXPECT_EQ(numbered_for_sqlite(c.in), c.out) << c.in;
}

// Both rows hold the same five values, one as native types and one as text, so the shared loop
// shows that callers need not know which database answered.
TEST(SqlRow, ReadsSqliteValuesAndPostgresTextAlike) {
  const Row sqlite({std::int64_t{7}, 2.5, std::string("x"), std::monostate{}, std::int64_t{1}});
  const Row postgres({std::string("7"), std::string("2.5"), std::string("x"), std::monostate{}, std::string("t")});
  for (const Row* row : {&sqlite, &postgres}) {
    EXPECT_EQ(row->int64(0), 7);
    EXPECT_EQ(row->id(0), "7");
    EXPECT_EQ(row->text(0), "7");
    EXPECT_DOUBLE_EQ(row->real(1), 2.5);
    EXPECT_EQ(row->text(2), "x");
    EXPECT_TRUE(row->is_null(3));
    EXPECT_EQ(row->optional_text(3), std::nullopt);
    EXPECT_EQ(row->optional_id(3), std::nullopt);
    EXPECT_EQ(row->optional_int64(0), 7);
    EXPECT_TRUE(row->truth(4));
  }
  // "f" has to be recognised as a boolean, because it would fail to parse as an integer.
  EXPECT_FALSE(Row({std::string("f")}).truth(0));
  EXPECT_THROW(Row({std::string("x")}).int64(0), DataError);
  EXPECT_THROW(Row({std::monostate{}}).int64(0), DataError);
  // NULL reads as empty text, but a column outside the row must still throw, even from text().
  EXPECT_THROW(sqlite.text(9), DataError);
}

// The two in_ids forms match the list encodings of Tx::param: json_each takes the JSON array, ANY
// the array literal. Changing one side alone would break id lists.
TEST(SqlDialect, EachDatabaseGetsItsOwnFormOfTheTunedPieces) {
  using namespace dialect;
  EXPECT_EQ(in_ids(Dialect::sqlite, "l.task_id", "$2"), "l.task_id IN (SELECT value FROM json_each($2))");
  EXPECT_EQ(in_ids(Dialect::postgres, "l.task_id", "$2"), "l.task_id = ANY($2::bigint[])");
  // Checks the two helpers in sequence: the SQLite form still holds a $2 that has to be
  // renumbered.
  EXPECT_EQ(numbered_for_sqlite(in_ids(Dialect::sqlite, "task_id", "$2")),
            "task_id IN (SELECT value FROM json_each(?2))");
  // The trailing space lets the hint be joined straight onto the SQL that follows; PostgreSQL gets
  // an empty string, so the same concatenation works there.
  EXPECT_EQ(indexed_by(Dialect::sqlite, "bindings_task"), "INDEXED BY bindings_task ");
  EXPECT_EQ(indexed_by(Dialect::postgres, "bindings_task"), "");
  EXPECT_EQ(bytewise(Dialect::sqlite, "date"), "date");
  EXPECT_EQ(bytewise(Dialect::postgres, "date"), "date COLLATE \"C\"");
  EXPECT_STREQ(ordered_join(Dialect::sqlite), "CROSS JOIN");
  EXPECT_STREQ(ordered_join(Dialect::postgres), "JOIN");
}

}  // namespace
}  // namespace orbela::store::sql
