-- Which roles each live task with a closing date belongs to, and how many such tasks each role has, kept by
-- triggers, so that a role's count of closed tasks does not walk the role's history: its done count is the kept
-- count less the few of its tasks closing after today. A task belongs to the roles its links name and, when none
-- of those is a live role, to its primary role. Every change recomputes the memberships of the tasks it touches
-- from what is stored after it (the same whichever order rows change in), moving the counts by the difference; a
-- task that is neither closed nor counted anywhere (most new tasks) has nothing to recompute.
CREATE TABLE role_members (
  task_id  INTEGER NOT NULL,
  role_id  INTEGER NOT NULL,
  PRIMARY KEY (task_id, role_id)
) WITHOUT ROWID;

CREATE TABLE role_counts (
  role_id  INTEGER PRIMARY KEY REFERENCES roles(id) ON DELETE CASCADE,
  closed   INTEGER NOT NULL DEFAULT 0
);

INSERT INTO role_members (task_id, role_id)
  SELECT x.task_id, x.role_id FROM task_roles x JOIN tasks t ON t.id = x.task_id
  WHERE t.trash_id IS NULL AND t.closed_at IS NOT NULL
  UNION
  SELECT t.id, t.life_role_id FROM tasks t
  WHERE t.trash_id IS NULL AND t.closed_at IS NOT NULL AND t.life_role_id IS NOT NULL
    AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                    WHERE y.task_id = t.id);

INSERT INTO role_counts (role_id, closed)
  SELECT r.id, (SELECT count(*) FROM role_members m WHERE m.role_id = r.id) FROM roles r;

CREATE TRIGGER role_counts_role AFTER INSERT ON roles BEGIN
  INSERT OR IGNORE INTO role_counts (role_id) VALUES (NEW.id);
END;

CREATE TRIGGER role_members_task_insert AFTER INSERT ON tasks
  WHEN NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL BEGIN
  UPDATE role_counts SET closed = closed - 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = NEW.id);
  DELETE FROM role_members WHERE task_id = NEW.id;
  INSERT OR IGNORE INTO role_members (task_id, role_id)
    SELECT NEW.id, m.role_id FROM (SELECT x.role_id FROM task_roles x WHERE x.task_id = NEW.id
            UNION SELECT t.life_role_id FROM tasks t WHERE t.id = NEW.id AND t.life_role_id IS NOT NULL
              AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                              WHERE y.task_id = t.id)) m
    WHERE EXISTS (SELECT 1 FROM tasks t WHERE t.id = NEW.id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL);
  UPDATE role_counts SET closed = closed + 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = NEW.id);
END;

CREATE TRIGGER role_members_task_delete AFTER DELETE ON tasks
  WHEN EXISTS (SELECT 1 FROM role_members WHERE task_id = OLD.id) BEGIN
  UPDATE role_counts SET closed = closed - 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = OLD.id);
  DELETE FROM role_members WHERE task_id = OLD.id;
  INSERT OR IGNORE INTO role_members (task_id, role_id)
    SELECT OLD.id, m.role_id FROM (SELECT x.role_id FROM task_roles x WHERE x.task_id = OLD.id
            UNION SELECT t.life_role_id FROM tasks t WHERE t.id = OLD.id AND t.life_role_id IS NOT NULL
              AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                              WHERE y.task_id = t.id)) m
    WHERE EXISTS (SELECT 1 FROM tasks t WHERE t.id = OLD.id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL);
  UPDATE role_counts SET closed = closed + 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = OLD.id);
END;

CREATE TRIGGER role_members_task_update AFTER UPDATE OF closed_at, trash_id, life_role_id, user_id ON tasks
  WHEN (OLD.trash_id IS NULL AND OLD.closed_at IS NOT NULL) IS NOT (NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL)
    OR OLD.life_role_id IS NOT NEW.life_role_id BEGIN
  UPDATE role_counts SET closed = closed - 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = NEW.id);
  DELETE FROM role_members WHERE task_id = NEW.id;
  INSERT OR IGNORE INTO role_members (task_id, role_id)
    SELECT NEW.id, m.role_id FROM (SELECT x.role_id FROM task_roles x WHERE x.task_id = NEW.id
            UNION SELECT t.life_role_id FROM tasks t WHERE t.id = NEW.id AND t.life_role_id IS NOT NULL
              AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                              WHERE y.task_id = t.id)) m
    WHERE EXISTS (SELECT 1 FROM tasks t WHERE t.id = NEW.id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL);
  UPDATE role_counts SET closed = closed + 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = NEW.id);
END;

CREATE TRIGGER role_members_link_insert AFTER INSERT ON task_roles
  WHEN EXISTS (SELECT 1 FROM role_members WHERE task_id = NEW.task_id)
    OR EXISTS (SELECT 1 FROM tasks t WHERE t.id = NEW.task_id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL) BEGIN
  UPDATE role_counts SET closed = closed - 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = NEW.task_id);
  DELETE FROM role_members WHERE task_id = NEW.task_id;
  INSERT OR IGNORE INTO role_members (task_id, role_id)
    SELECT NEW.task_id, m.role_id FROM (SELECT x.role_id FROM task_roles x WHERE x.task_id = NEW.task_id
            UNION SELECT t.life_role_id FROM tasks t WHERE t.id = NEW.task_id AND t.life_role_id IS NOT NULL
              AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                              WHERE y.task_id = t.id)) m
    WHERE EXISTS (SELECT 1 FROM tasks t WHERE t.id = NEW.task_id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL);
  UPDATE role_counts SET closed = closed + 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = NEW.task_id);
END;

CREATE TRIGGER role_members_link_delete AFTER DELETE ON task_roles
  WHEN EXISTS (SELECT 1 FROM role_members WHERE task_id = OLD.task_id)
    OR EXISTS (SELECT 1 FROM tasks t WHERE t.id = OLD.task_id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL) BEGIN
  UPDATE role_counts SET closed = closed - 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = OLD.task_id);
  DELETE FROM role_members WHERE task_id = OLD.task_id;
  INSERT OR IGNORE INTO role_members (task_id, role_id)
    SELECT OLD.task_id, m.role_id FROM (SELECT x.role_id FROM task_roles x WHERE x.task_id = OLD.task_id
            UNION SELECT t.life_role_id FROM tasks t WHERE t.id = OLD.task_id AND t.life_role_id IS NOT NULL
              AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                              WHERE y.task_id = t.id)) m
    WHERE EXISTS (SELECT 1 FROM tasks t WHERE t.id = OLD.task_id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL);
  UPDATE role_counts SET closed = closed + 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = OLD.task_id);
END;

CREATE TRIGGER role_members_link_update AFTER UPDATE OF task_id, role_id ON task_roles BEGIN
  UPDATE role_counts SET closed = closed - 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = OLD.task_id);
  DELETE FROM role_members WHERE task_id = OLD.task_id;
  INSERT OR IGNORE INTO role_members (task_id, role_id)
    SELECT OLD.task_id, m.role_id FROM (SELECT x.role_id FROM task_roles x WHERE x.task_id = OLD.task_id
            UNION SELECT t.life_role_id FROM tasks t WHERE t.id = OLD.task_id AND t.life_role_id IS NOT NULL
              AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                              WHERE y.task_id = t.id)) m
    WHERE EXISTS (SELECT 1 FROM tasks t WHERE t.id = OLD.task_id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL);
  UPDATE role_counts SET closed = closed + 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = OLD.task_id);
  UPDATE role_counts SET closed = closed - 1
    WHERE NEW.task_id IS NOT OLD.task_id AND role_id IN (SELECT role_id FROM role_members WHERE task_id = NEW.task_id);
  DELETE FROM role_members WHERE NEW.task_id IS NOT OLD.task_id AND task_id = NEW.task_id;
  INSERT OR IGNORE INTO role_members (task_id, role_id)
    SELECT NEW.task_id, m.role_id FROM (SELECT x.role_id FROM task_roles x WHERE x.task_id = NEW.task_id
            UNION SELECT t.life_role_id FROM tasks t WHERE t.id = NEW.task_id AND t.life_role_id IS NOT NULL
              AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                              WHERE y.task_id = t.id)) m
    WHERE NEW.task_id IS NOT OLD.task_id AND EXISTS (SELECT 1 FROM tasks t WHERE t.id = NEW.task_id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL);
  UPDATE role_counts SET closed = closed + 1
    WHERE NEW.task_id IS NOT OLD.task_id AND role_id IN (SELECT role_id FROM role_members WHERE task_id = NEW.task_id);
END;

-- A role going to the trash or coming back moves the tasks linked to it that have no other live role to their
-- primary role, or back.
CREATE TRIGGER role_members_role_trash AFTER UPDATE OF trash_id ON roles
  WHEN (OLD.trash_id IS NULL) IS NOT (NEW.trash_id IS NULL) BEGIN
  UPDATE role_counts SET closed = closed - (SELECT count(*) FROM role_members m WHERE m.role_id = role_counts.role_id
                                            AND m.task_id IN (SELECT l.task_id FROM task_roles l WHERE l.role_id = NEW.id))
    WHERE role_id IN (SELECT m.role_id FROM role_members m WHERE m.task_id IN (SELECT l.task_id FROM task_roles l WHERE l.role_id = NEW.id));
  DELETE FROM role_members WHERE task_id IN (SELECT l.task_id FROM task_roles l WHERE l.role_id = NEW.id);
  INSERT OR IGNORE INTO role_members (task_id, role_id)
    SELECT t.id, x.role_id FROM tasks t JOIN task_roles x ON x.task_id = t.id
    WHERE t.id IN (SELECT l.task_id FROM task_roles l WHERE l.role_id = NEW.id) AND t.trash_id IS NULL AND t.closed_at IS NOT NULL
    UNION
    SELECT t.id, t.life_role_id FROM tasks t
    WHERE t.id IN (SELECT l.task_id FROM task_roles l WHERE l.role_id = NEW.id) AND t.trash_id IS NULL AND t.closed_at IS NOT NULL AND t.life_role_id IS NOT NULL
      AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                      WHERE y.task_id = t.id);
  UPDATE role_counts SET closed = closed + (SELECT count(*) FROM role_members m WHERE m.role_id = role_counts.role_id
                                            AND m.task_id IN (SELECT l.task_id FROM task_roles l WHERE l.role_id = NEW.id))
    WHERE role_id IN (SELECT m.role_id FROM role_members m WHERE m.task_id IN (SELECT l.task_id FROM task_roles l WHERE l.role_id = NEW.id));
END;
