// The SQLite implementation of NoteRepository.
#pragma once

#include <memory>

#include "store/sqlite/sqlite.hpp"
#include "store/notes.hpp"

namespace orbela::store {

std::unique_ptr<NoteRepository> make_sqlite_note_repository(Database& db);

}  // namespace orbela::store
