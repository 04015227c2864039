// The order of note lists on PostgreSQL: newest first, and among notes created in the same second the one
// stored last first (SQLite's `created_at DESC, rowid DESC`), through the notes' insertion-order column.
#pragma once

namespace orbela::store::pg_notes_order {

// An ORDER BY list over the notes table aliased `n`.
inline constexpr const char* kNewestFirst = "n.created_at DESC, n.seq DESC";

}  // namespace orbela::store::pg_notes_order
