// The few places where the two databases want different SQL for the same statement. Each helper returns a piece
// of SQL for the Tx's dialect, built from names chosen by the repositories, never from outside text.
#pragma once

#include <string>
#include <string_view>

#include "store/sql/db.hpp"

namespace orbela::store::sql::dialect {

// `column` is one of the keys of the IdList parameter `param` ("$2"): SQLite walks the JSON array, PostgreSQL
// takes it as an array.
inline std::string in_ids(Dialect d, std::string_view column, std::string_view param) {
  if (d == Dialect::sqlite)
    return std::string(column) + " IN (SELECT value FROM json_each(" + std::string(param) + "))";
  return std::string(column) + " = ANY(" + std::string(param) + "::bigint[])";
}

// SQLite's choice of index for a table, written after the table's name (and alias); nothing elsewhere, where the
// planner picks it.
inline std::string indexed_by(Dialect d, std::string_view index) {
  if (d != Dialect::sqlite) return {};
  return "INDEXED BY " + std::string(index) + " ";
}

// A text column ordered byte-wise (SQLite's text order; PostgreSQL's "C" collation).
inline std::string bytewise(Dialect d, std::string_view column) {
  if (d == Dialect::sqlite) return std::string(column);
  return std::string(column) + " COLLATE \"C\"";
}

// A join whose tables SQLite's planner must take in the order written (its CROSS JOIN); a plain JOIN elsewhere.
inline const char* ordered_join(Dialect d) { return d == Dialect::sqlite ? "CROSS JOIN" : "JOIN"; }

// An ORDER BY list over the notes table aliased `n`: newest first, and among notes created in the same second the
// one stored last first (SQLite's rowid; PostgreSQL's insertion-order column).
inline const char* notes_newest_first(Dialect d) {
  return d == Dialect::sqlite ? "n.created_at DESC, n.rowid DESC" : "n.created_at DESC, n.seq DESC";
}

// Holds a lock named by `key` until the transaction ends, so that writes about one thing on several nodes go one
// after the other. SQLite's one writer already orders every write.
inline void lock_until_commit(Tx& tx, const std::string& key) {
  if (tx.dialect() == Dialect::postgres) tx.exec("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", key);
}

}  // namespace orbela::store::sql::dialect
