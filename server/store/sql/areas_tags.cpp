// Tags of the AreaRepository, with the live tasks and notes that carry one.
#include "domain/trash.hpp"
#include "store/sql/areas.hpp"
#include "store/sql/dialect.hpp"
#include "store/sql/tasks_load.hpp"

namespace orbela::store::sql {

using namespace areas;

namespace {

// Shared by create_tag and update_tag, so a taken name gets the same answer from both.
std::unexpected<StoreError> name_conflict() {
  return std::unexpected(StoreError::conflict("Another tag already has this name."));
}

// Counts only live tasks and notes: those in the trash come back with their counts when restored.
std::vector<Tag> load_tags(Tx& tx, std::int64_t user_id, std::optional<std::int64_t> only_id) {
  std::vector<Tag> out;
  // The counts are subqueries rather than joins because joining both link tables would multiply
  // their rows: a tag on 2 tasks and 3 notes would yield 6 rows. When only_id is empty, $2 is NULL
  // and every live tag of the user matches; otherwise at most one does.
  for (const auto& row :
       tx.exec("SELECT g.id, g.name, g.kind, "
               "(SELECT COUNT(*) FROM task_tags tt JOIN tasks t ON t.id = tt.task_id "
               "  WHERE tt.tag_id = g.id AND t.user_id = g.user_id AND t.trash_id IS NULL), "
               "(SELECT COUNT(*) FROM note_tags nt JOIN notes n ON n.user_id = nt.user_id AND n.id = nt.note_id "
               "  WHERE nt.tag_id = g.id AND n.user_id = g.user_id AND n.trash_id IS NULL) "
               "FROM tags g WHERE g.user_id = $1 AND g.trash_id IS NULL AND ($2::bigint IS NULL OR g.id = $2) "
               "ORDER BY g.id",
               user_id, only_id)) {
    // Columns are read by position, so a change to the SELECT list must be carried over here: id,
    // name, kind, task count, note count.
    out.push_back(Tag{row.id(0), row.text(1), static_cast<int>(row.int64(2)), row.int64(3), row.int64(4)});
  }
  return out;
}

// Filters by user and trash through load_tags, so an unknown id, another user's tag and a tag in
// the trash all answer not_found.
Result<Tag> one_tag(Tx& tx, std::int64_t user_id, std::int64_t id) {
  auto found = load_tags(tx, user_id, id);
  if (found.empty()) return std::unexpected(StoreError::not_found());
  return std::move(found.front());
}

}  // namespace

// load_tags is a single statement, which is what read_one requires. A user without tags gets an
// empty list, not an error.
Result<std::vector<Tag>> AreaRepository::list_tags(std::int64_t user_id) {
  return db_.read_one([&](Tx& tx) -> Result<std::vector<Tag>> { return load_tags(tx, user_id, std::nullopt); });
}

Result<Tag> AreaRepository::find_tag(std::int64_t user_id, const std::string& id) {
  auto key = parseRecordId(id);
  // An id that does not parse can match no row, so it answers not_found without touching the
  // database.
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.read_one([&](Tx& tx) -> Result<Tag> { return one_tag(tx, user_id, *key); });
}

Result<Tag> AreaRepository::create_tag(std::int64_t user_id, const domain::CheckedTag& tag, const std::string& now) {
  // The name check and the insert share one transaction, and writes of one account run one after
  // the other, so two creates cannot both find the name free.
  return db_.write(user_id, [&](Tx& tx) -> Result<Tag> {
    if (name_taken(tx, "tags", user_id, tag.name.key, std::nullopt)) return name_conflict();
    // An INSERT of one VALUES row returns one row, so [0] is there to read. The same time goes
    // into created_at and updated_at.
    const std::int64_t id = tx.exec(
                                  "INSERT INTO tags (user_id, name, name_key, kind, created_at, updated_at) "
                                  "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                                  user_id, tag.name.text, tag.name.key, tag.kind, now, now)[0]
                                .int64(0);
    // No task or note can carry a tag that was just inserted, so both counts are 0 without another
    // query.
    return Tag{std::to_string(id), tag.name.text, tag.kind, 0, 0};
  });
}

Result<Tag> AreaRepository::update_tag(std::int64_t user_id, const std::string& id, const domain::CheckedTag& tag,
                                       const std::string& now) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.write(user_id, [&](Tx& tx) -> Result<Tag> {
    // The UPDATE below does not test trash_id, so this check is what keeps a tag in the trash from
    // being changed. It comes before the name check so that a missing tag answers not_found, not a
    // conflict.
    if (auto found = one_tag(tx, user_id, *key); !found) return std::unexpected(found.error());
    if (name_taken(tx, "tags", user_id, tag.name.key, *key)) return name_conflict();
    tx.exec("UPDATE tags SET name = $1, name_key = $2, kind = $3, updated_at = $4 WHERE id = $5 AND user_id = $6",
            tag.name.text, tag.name.key, tag.kind, now, *key, user_id);
    // Reads the row again inside the transaction, which sees the UPDATE and adds the two counts
    // the caller's tag lacks.
    return one_tag(tx, user_id, *key);
  });
}

// The row is only marked with a trash id. The links in task_tags and note_tags stay as they are,
// while queries that test trash_id stop showing the tag.
Result<void> AreaRepository::delete_tag(std::int64_t user_id, const std::string& id, const std::string& now) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  return db_.write(user_id, [&](Tx& tx) -> Result<void> {
    const auto name = live_name(tx, "tags", user_id, *key);
    if (!name) return std::unexpected(StoreError::not_found());
    // The trash entry comes first because its id is what the UPDATE stores in the tag. Both happen
    // in one transaction, so neither is left without the other.
    const auto trash_id = insert_trash(tx, user_id, "tag", id, domain::trashTitle(domain::TrashKind::Tag, *name), now);
    tx.exec("UPDATE tags SET trash_id = $1 WHERE id = $2 AND user_id = $3", trash_id, *key, user_id);
    return {};
  });
}

Result<TagItems> AreaRepository::tag_items(std::int64_t user_id, const std::string& id) {
  auto key = parseRecordId(id);
  if (!key) return std::unexpected(StoreError::not_found());
  // Several statements run here, so read puts them on one snapshot: the tag check, the tasks and
  // the notes describe the same moment.
  return db_.read([&](Tx& tx) -> Result<TagItems> {
    // Without this check a missing tag would look like a tag that nothing carries, since both give
    // empty lists.
    if (tx.exec("SELECT 1 FROM tags WHERE id = $1 AND user_id = $2 AND trash_id IS NULL", *key, user_id).empty()) {
      return std::unexpected(StoreError::not_found());
    }
    TagItems items;
    {
      task_rows::Loaded loaded;
      task_rows::read_tasks(
          tx.exec(task_rows::kSelectTasks + "JOIN task_tags tt ON tt.task_id = t.id "
                                            "WHERE tt.tag_id = $1 AND t.user_id = $2 AND t.trash_id IS NULL "
                                            "ORDER BY t.id",
                  *key, user_id),
          loaded);
      // Works on the tasks read_tasks has just collected, so it must run after that call and
      // before the tasks are moved out.
      task_rows::load_details(tx, user_id, loaded);
      items.tasks = std::move(loaded.tasks);
    }
    // The trash tests on roles and projects belong in the ON clauses. A note whose role is in the
    // trash then still appears, with no role; in the WHERE clause the same test would drop the
    // note.
    for (const auto& row :
         tx.exec(std::string("SELECT n.id, n.text, lr.id, lp.id, n.sort_order, n.created_at, n.updated_at "
                             "FROM note_tags nt JOIN notes n ON n.user_id = nt.user_id AND n.id = nt.note_id "
                             "LEFT JOIN roles lr ON lr.id = n.life_role_id AND lr.trash_id IS NULL "
                             "LEFT JOIN projects lp ON lp.id = n.project_id AND lp.trash_id IS NULL "
                             "WHERE nt.tag_id = $1 AND n.user_id = $2 AND n.trash_id IS NULL ORDER BY ") +
                     dialect::notes_newest_first(tx.dialect()),
                 *key, user_id)) {
      items.notes.push_back(Note{
          row.text(0), row.text(1), row.optional_id(2), row.optional_id(3), row.real(4), row.text(5), row.text(6), {}});
    }
    for (auto& note : items.notes) {
      // Runs once per note, so 3 notes take 3 queries. The list includes the tag being asked
      // about, leaves out tags in the trash, and breaks equal positions by tag id.
      for (const auto& row : tx.exec("SELECT nt.tag_id FROM note_tags nt JOIN tags g ON g.id = nt.tag_id "
                                     "WHERE nt.user_id = $1 AND nt.note_id = $2 AND g.trash_id IS NULL "
                                     "ORDER BY nt.position, nt.tag_id",
                                     user_id, note.id)) {
        note.tag_ids.push_back(row.id(0));
      }
    }
    return items;
  });
}

}  // namespace orbela::store::sql
