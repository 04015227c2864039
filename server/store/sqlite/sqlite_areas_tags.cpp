// The live tasks and notes that carry a tag, in the SQLite AreaRepository.
#include "store/sqlite/sqlite_areas.hpp"
#include "store/sqlite/sqlite_areas_impl.hpp"
#include "store/sqlite/sqlite_store.hpp"
#include "store/sqlite/sqlite_tasks_load.hpp"

namespace orbela::store::areas_sqlite {

namespace {

// A LEFT JOIN that finds no live role or project yields NULL, which becomes "no link" here instead
// of an id of "0".
std::optional<std::string> id_text(const Statement& st, int column) {
  if (st.is_null(column)) return std::nullopt;
  return std::to_string(st.int64(column));
}

}  // namespace

// The tag check, tasks, notes and their tag ids are all read inside one read transaction, so a
// write in between cannot make them disagree.
Result<TagItems> SqliteAreaRepository::tag_items(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<TagItems> {
    auto key = parseRecordId(id);
    // Text that is no record id gets the same answer as a tag that does not exist.
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, Transaction::Kind::read);
    auto& conn = tx.connection();
    {
      // Without this check a trashed tag, or one of another user, would answer with empty lists
      // instead of not_found.
      auto st = conn.prepare("SELECT 1 FROM tags WHERE id = ? AND user_id = ? AND trash_id IS NULL");
      st.bind_all(*key, user_id);
      if (!st.step()) return std::unexpected(StoreError::not_found());
    }
    TagItems items;
    {
      task_rows::Loaded loaded;
      auto st = conn.prepare(task_rows::kSelectTasks +
                             "JOIN task_tags tt ON tt.task_id = t.id "
                             "WHERE tt.tag_id = ? AND t.user_id = ? AND t.trash_id IS NULL ORDER BY t.id");
      st.bind_all(*key, user_id);
      task_rows::read_tasks(st, loaded);
      // Ends the task query before load_details runs its own statements on the same connection.
      st.reset();
      task_rows::load_details(conn, user_id, loaded);
      items.tasks = std::move(loaded.tasks);
    }
    {
      // The trash test of roles and projects sits in the ON clauses: in WHERE it would drop notes
      // without a live link. Notes come newest first, with rowid settling equal times.
      auto st = conn.prepare(
          "SELECT n.id, n.text, lr.id, lp.id, n.sort_order, n.created_at, n.updated_at "
          "FROM note_tags nt JOIN notes n ON n.user_id = nt.user_id AND n.id = nt.note_id "
          "LEFT JOIN roles lr ON lr.id = n.life_role_id AND lr.trash_id IS NULL "
          "LEFT JOIN projects lp ON lp.id = n.project_id AND lp.trash_id IS NULL "
          "WHERE nt.tag_id = ? AND n.user_id = ? AND n.trash_id IS NULL ORDER BY n.created_at DESC, n.rowid DESC");
      st.bind_all(*key, user_id);
      while (st.step()) {
        items.notes.push_back(Note{st.text(0), st.text(1), id_text(st, 2), id_text(st, 3), st.real(4),
                                         st.text(5), st.text(6), {}});
      }
    }
    // One query per note collects its live tags, the requested one included, by position and then
    // by id.
    for (auto& note : items.notes) {
      auto st = conn.prepare(
          "SELECT nt.tag_id FROM note_tags nt JOIN tags g ON g.id = nt.tag_id "
          "WHERE nt.user_id = ? AND nt.note_id = ? AND g.trash_id IS NULL ORDER BY nt.position, nt.tag_id");
      st.bind_all(user_id, note.id);
      while (st.step()) note.tag_ids.push_back(std::to_string(st.int64(0)));
    }
    tx.commit();
    return items;
  });
}

}  // namespace orbela::store::areas_sqlite

namespace orbela::store {

// The repository keeps a reference to db, which must outlive it.
std::unique_ptr<AreaRepository> make_sqlite_area_repository(Database& db) {
  return std::make_unique<areas_sqlite::SqliteAreaRepository>(db);
}

}  // namespace orbela::store
