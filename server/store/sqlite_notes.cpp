/*
 * Builds the SQLite note repository, which borrows db by reference and so must not be used after
 * it is gone.
 */
#include "store/sqlite_notes.hpp"

namespace orbela::store {

namespace {

class SqliteNoteRepository final : public NoteRepository {
 public:
  explicit SqliteNoteRepository(Database& db) : db_(db) {}

 private:
  [[maybe_unused]] Database& db_;
};

}  // namespace

std::unique_ptr<NoteRepository> make_sqlite_note_repository(Database& db) { return std::make_unique<SqliteNoteRepository>(db); }

}  // namespace orbela::store
