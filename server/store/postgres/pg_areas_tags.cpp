// The live tasks and notes that carry a tag, in the PostgreSQL AreaRepository.
#include "store/postgres/pg_areas.hpp"
#include "store/postgres/pg_areas_impl.hpp"
#include "store/postgres/pg_notes_order.hpp"

namespace orbela::store::areas_pg {

using namespace pg_rows;

Result<TagItems> PgAreaRepository::tag_items(std::int64_t user_id, const std::string& id) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  // Several statements follow, so they share one snapshot: the tag, its tasks, its notes and their
  // tags are seen at the same moment.
  return pg::read(pool_, [&](Tx& tx) -> Result<TagItems> {
    // Without this test an unknown or deleted tag would look like a tag that nothing uses, with
    // two empty lists instead of not found.
    if (tx.exec("SELECT 1 FROM tags WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", *key, user_id).empty()) {
      return std::unexpected(StoreError::not_found());
    }
    TagItems items;
    {
      // Tasks are loaded in two steps: read_tasks fills loaded from the rows of this query, then
      // load_details completes it. The tasks may be moved out only after that. The text added to
      // kSelectTasks relies on its alias t for the tasks table.
      pg_task_rows::Loaded loaded;
      pg_task_rows::read_tasks(tx.exec(pg_task_rows::kSelectTasks +
                                           "JOIN task_tags tt ON tt.task_id = t.id "
                                           "WHERE tt.tag_id = $1 AND t.user_id = $2 AND t.trash_id IS NULL "
                                           "ORDER BY t.id",
                                       *key, user_id),
                               loaded);
      pg_task_rows::load_details(tx, user_id, loaded);
      items.tasks = std::move(loaded.tasks);
    }
    // Role and project are joined with their trash test in the join condition, so a note whose
    // role or project is in the trash is still listed, with that link empty. The sort order comes
    // from a shared constant appended to the text.
    for (const auto& row : tx.exec(
             std::string("SELECT n.id, n.text, lr.id, lp.id, n.sort_order, n.created_at, n.updated_at "
                         "FROM note_tags nt JOIN notes n ON n.user_id = nt.user_id AND n.id = nt.note_id "
                         "LEFT JOIN roles lr ON lr.id = n.life_role_id AND lr.trash_id IS NULL "
                         "LEFT JOIN projects lp ON lp.id = n.project_id AND lp.trash_id IS NULL "
                         "WHERE nt.tag_id = $1 AND n.user_id = $2 AND n.trash_id IS NULL ORDER BY ") +
                 pg_notes_order::kNewestFirst,
             *key, user_id)) {
      // The last field, the note's tags, starts empty and is filled by the loop below.
      items.notes.push_back(Note{text(row[0]), text(row[1]), optional_id(row[2]), optional_id(row[3]), real(row[4]),
                                 text(row[5]), text(row[6]), {}});
    }
    // Runs one query per note for its full set of live tags, not just the one asked for. Tags come
    // in their stored position, with ties broken by id: tag 5 at position 0, then 9 and 3 both at
    // 1, gives 5, 3, 9.
    for (auto& note : items.notes) {
      for (const auto& row : tx.exec("SELECT nt.tag_id FROM note_tags nt JOIN tags g ON g.id = nt.tag_id "
                                     "WHERE nt.user_id = $1 AND nt.note_id = $2 AND g.trash_id IS NULL "
                                     "ORDER BY nt.position, nt.tag_id",
                                     user_id, note.id)) {
        note.tag_ids.push_back(std::to_string(int64(row[0])));
      }
    }
    return items;
  });
}

}  // namespace orbela::store::areas_pg

namespace orbela::store {

std::unique_ptr<AreaRepository> make_pg_area_repository(pg::Pool& pool) {
  return std::make_unique<areas_pg::PgAreaRepository>(pool);
}

}  // namespace orbela::store
