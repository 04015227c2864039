// Tags of the SQLite AreaRepository, with the live tasks and notes that carry one.
#include "domain/trash.hpp"
#include "store/clock.hpp"
#include "store/sqlite/sqlite_areas_impl.hpp"
#include "store/sqlite/sqlite_store.hpp"
#include "store/sqlite/sqlite_tasks_load.hpp"

namespace orbela::store::areas_sqlite {

namespace {

// It sits in the unnamed namespace, so it doesn't clash with the project function of the same
// name.
std::unexpected<StoreError> name_conflict() {
  return std::unexpected(StoreError::conflict("Another tag already has this name."));
}

// Counts only live tasks and notes: those in the trash come back with their counts when restored.
std::vector<Tag> load_tags(Connection& conn, std::int64_t user_id, std::optional<std::int64_t> only_id) {
  // Each count is its own subquery because joining both link tables at once would multiply the
  // rows: a tag on 3 tasks and 2 notes would count 6 of each. Notes are joined on user and id
  // together, tasks on id alone with a separate user test.
  auto st = conn.prepare(
      "SELECT g.id, g.name, g.kind, "
      "(SELECT COUNT(*) FROM task_tags tt JOIN tasks t ON t.id = tt.task_id "
      "  WHERE tt.tag_id = g.id AND t.user_id = g.user_id AND t.trash_id IS NULL), "
      "(SELECT COUNT(*) FROM note_tags nt JOIN notes n ON n.user_id = nt.user_id AND n.id = nt.note_id "
      "  WHERE nt.tag_id = g.id AND n.user_id = g.user_id AND n.trash_id IS NULL) "
      "FROM tags g WHERE g.user_id = ? AND g.trash_id IS NULL AND (? IS NULL OR g.id = ?) ORDER BY g.id");
  // An empty id makes the condition true for all of the user's live tags; a given id selects that
  // one.
  st.bind_all(user_id, only_id, only_id);
  std::vector<Tag> out;
  while (st.step()) {
    out.push_back(Tag{std::to_string(st.int64(0)), st.text(1), static_cast<int>(st.int64(2)), st.int64(3), st.int64(4)});
  }
  return out;
}

// Turns an empty result into not found, so find_tag and update_tag treat unknown, foreign and
// trashed tags alike.
Result<Tag> one_tag(Connection& conn, std::int64_t user_id, std::int64_t id) {
  auto found = load_tags(conn, user_id, id);
  if (found.empty()) return std::unexpected(StoreError::not_found());
  return std::move(found.front());
}

// Keeps a NULL from a LEFT JOIN apart from a real id; tag_items uses it for the role and the
// project of a note.
std::optional<std::string> id_text(const Statement& st, int column) {
  if (st.is_null(column)) return std::nullopt;
  return std::to_string(st.int64(column));
}

}  // namespace

Result<std::vector<Tag>> SqliteAreaRepository::list_tags(std::int64_t user_id) {
  return guarded([&]() -> Result<std::vector<Tag>> { return load_tags(db_.connection(), user_id, std::nullopt); });
}

Result<Tag> SqliteAreaRepository::find_tag(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<Tag> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    return one_tag(db_.connection(), user_id, *key);
  });
}

Result<Tag> SqliteAreaRepository::create_tag(std::int64_t user_id, const domain::CheckedTag& tag) {
  return guarded([&]() -> Result<Tag> {
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    // Checked in the same transaction as the INSERT, so no other writer can take the name in
    // between.
    if (name_taken(conn, "tags", user_id, tag.name.key, std::nullopt)) return name_conflict();
    const std::string now = domain::utcTimestamp(now_seconds());
    conn.prepare("INSERT INTO tags (user_id, name, name_key, kind, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)")
        .bind_all(user_id, tag.name.text, tag.name.key, tag.kind, now, now)
        .run();
    // Built from the input without a second read: nothing can be linked to a tag created in this
    // transaction, so both counts are zero.
    Tag created{std::to_string(conn.last_insert_id()), tag.name.text, tag.kind, 0, 0};
    tx.commit();
    return created;
  });
}

Result<Tag> SqliteAreaRepository::update_tag(std::int64_t user_id, const std::string& id, const domain::CheckedTag& tag) {
  return guarded([&]() -> Result<Tag> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    // Just the existence matters here and the loaded tag is dropped. It runs before the name
    // check, so a missing tag is reported as not found and not as a conflict.
    if (auto found = one_tag(conn, user_id, *key); !found) return std::unexpected(found.error());
    // The tag's own key is passed so that it may keep its name, for example when just the kind
    // changes.
    if (name_taken(conn, "tags", user_id, tag.name.key, *key)) return name_conflict();
    conn.prepare("UPDATE tags SET name = ?, name_key = ?, kind = ?, updated_at = ? WHERE id = ? AND user_id = ?")
        .bind_all(tag.name.text, tag.name.key, tag.kind, domain::utcTimestamp(now_seconds()), *key, user_id)
        .run();
    // Read again because the counts are not part of the input.
    auto updated = one_tag(conn, user_id, *key);
    tx.commit();
    return updated;
  });
}

Result<void> SqliteAreaRepository::delete_tag(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<void> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    Transaction tx(db_, user_id);
    auto& conn = tx.connection();
    const auto name = live_name(conn, "tags", user_id, *key);
    if (!name) return std::unexpected(StoreError::not_found());
    const auto trash_id = insert_trash(conn, user_id, "tag", id, domain::trashTitle(domain::TrashKind::Tag, *name));
    // The rows in task_tags and note_tags are left in place, so the tag still has its tasks and
    // notes if trash_id is cleared. Until then, readers must filter on the tag's trash_id.
    conn.prepare("UPDATE tags SET trash_id = ? WHERE id = ? AND user_id = ?").bind_all(trash_id, *key, user_id).run();
    tx.commit();
    return {};
  });
}

Result<TagItems> SqliteAreaRepository::tag_items(std::int64_t user_id, const std::string& id) {
  return guarded([&]() -> Result<TagItems> {
    auto key = parseRecordId(id);
    if (!key) return std::unexpected(StoreError::not_found());
    // The tag, its tasks, its notes and their tags come from several queries; the read transaction
    // makes them agree with one another.
    Transaction tx(db_, Transaction::Kind::read);
    auto& conn = tx.connection();
    {
      // Without this test an unknown tag would look like a tag that has no items.
      auto st = conn.prepare("SELECT 1 FROM tags WHERE id = ? AND user_id = ? AND trash_id IS NULL");
      st.bind_all(*key, user_id);
      if (!st.step()) return std::unexpected(StoreError::not_found());
    }
    TagItems items;
    {
      task_rows::Loaded loaded;
      // The JOIN is appended to the shared SELECT, which must therefore end after its FROM part
      // and name the tasks table t.
      auto st = conn.prepare(task_rows::kSelectTasks +
                             "JOIN task_tags tt ON tt.task_id = t.id "
                             "WHERE tt.tag_id = ? AND t.user_id = ? AND t.trash_id IS NULL ORDER BY t.id");
      st.bind_all(*key, user_id);
      task_rows::read_tasks(st, loaded);
      // Ends the finished read before load_details runs further queries on the same connection.
      st.reset();
      task_rows::load_details(conn, user_id, loaded);
      // Moved out last, because load_details still fills in the loaded tasks.
      items.tasks = std::move(loaded.tasks);
    }
    {
      // LEFT JOIN keeps a note whose role or project is missing or in the trash and reads that
      // link as none; an inner join would drop the note. Notes with the same created_at are
      // ordered by rowid, the later row first.
      auto st = conn.prepare(
          "SELECT n.id, n.text, lr.id, lp.id, n.sort_order, n.created_at, n.updated_at "
          "FROM note_tags nt JOIN notes n ON n.user_id = nt.user_id AND n.id = nt.note_id "
          "LEFT JOIN roles lr ON lr.id = n.life_role_id AND lr.trash_id IS NULL "
          "LEFT JOIN projects lp ON lp.id = n.project_id AND lp.trash_id IS NULL "
          "WHERE nt.tag_id = ? AND n.user_id = ? AND n.trash_id IS NULL ORDER BY n.created_at DESC, n.rowid DESC");
      st.bind_all(*key, user_id);
      while (st.step()) {
        // The closing empty braces leave tag_ids empty for the loop below.
        items.notes.push_back(Note{st.text(0), st.text(1), id_text(st, 2), id_text(st, 3), st.real(4),
                                         st.text(5), st.text(6), {}});
      }
    }
    // Runs one query for each note, after the statement that listed the notes has ended.
    for (auto& note : items.notes) {
      // Collects all live tags of the note, not just the requested one, in their stored order;
      // tag_id settles equal positions.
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
