-- How many live tasks of each user carry a closing date, kept by triggers, so that the lists' count of closed
-- tasks does not walk the whole history: the done count is this minus the few tasks closing after today.
CREATE TABLE task_counts (
  user_id  INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  closed   INTEGER NOT NULL DEFAULT 0
);

INSERT INTO task_counts (user_id, closed)
  SELECT id, (SELECT count(*) FROM tasks t WHERE t.user_id = a.id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL)
  FROM accounts a;

CREATE TRIGGER task_counts_account AFTER INSERT ON accounts BEGIN
  INSERT OR IGNORE INTO task_counts (user_id) VALUES (NEW.id);
END;

CREATE TRIGGER task_counts_insert AFTER INSERT ON tasks
  WHEN NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL BEGIN
  UPDATE task_counts SET closed = closed + 1 WHERE user_id = NEW.user_id;
END;

CREATE TRIGGER task_counts_delete AFTER DELETE ON tasks
  WHEN OLD.trash_id IS NULL AND OLD.closed_at IS NOT NULL BEGIN
  UPDATE task_counts SET closed = closed - 1 WHERE user_id = OLD.user_id;
END;

CREATE TRIGGER task_counts_update AFTER UPDATE OF closed_at, trash_id, user_id ON tasks
  WHEN (OLD.trash_id IS NULL AND OLD.closed_at IS NOT NULL) IS NOT (NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL)
    OR OLD.user_id IS NOT NEW.user_id BEGIN
  UPDATE task_counts SET closed = closed - 1
    WHERE user_id = OLD.user_id AND OLD.trash_id IS NULL AND OLD.closed_at IS NOT NULL;
  UPDATE task_counts SET closed = closed + 1
    WHERE user_id = NEW.user_id AND NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL;
END;

-- A role's closed count walks that role's tasks through narrow indexes instead of every closed task's row.
CREATE INDEX tasks_live_closed ON tasks(id, closed_on, user_id) WHERE trash_id IS NULL;
CREATE INDEX tasks_life_role_closed ON tasks(user_id, life_role_id, closed_on) WHERE trash_id IS NULL;
