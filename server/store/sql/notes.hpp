// The NoteRepository of both databases.
#pragma once

#include <memory>

#include "store/notes.hpp"
#include "store/sql/db.hpp"

namespace orbela::store::sql {

std::unique_ptr<NoteRepository> make_note_repository(Db& db);

}  // namespace orbela::store::sql
