// The PostgreSQL implementation of NoteRepository.
#pragma once

#include <memory>

#include "store/notes.hpp"
#include "store/postgres/pg.hpp"

namespace orbela::store {

std::unique_ptr<NoteRepository> make_pg_note_repository(pg::Pool& pool);

}  // namespace orbela::store
