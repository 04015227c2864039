-- How many live tasks of each user carry a closing date, kept by triggers, so that the lists' count of closed
-- tasks does not walk the whole history: the done count is this minus the few tasks closing after today.
CREATE TABLE task_counts (
  user_id  BIGINT PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
  closed   BIGINT NOT NULL DEFAULT 0
);

INSERT INTO task_counts (user_id, closed)
  SELECT id, (SELECT count(*) FROM tasks t WHERE t.user_id = a.id AND t.trash_id IS NULL AND t.closed_at IS NOT NULL)
  FROM accounts a;

CREATE FUNCTION task_counts_account() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO task_counts (user_id) VALUES (NEW.id) ON CONFLICT DO NOTHING;
  RETURN NULL;
END
$$;
CREATE TRIGGER task_counts_account AFTER INSERT ON accounts FOR EACH ROW EXECUTE FUNCTION task_counts_account();

CREATE FUNCTION task_counts_change() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('DELETE', 'UPDATE') AND OLD.trash_id IS NULL AND OLD.closed_at IS NOT NULL THEN
    UPDATE task_counts SET closed = closed - 1 WHERE user_id = OLD.user_id;
  END IF;
  IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL THEN
    UPDATE task_counts SET closed = closed + 1 WHERE user_id = NEW.user_id;
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER task_counts_insert AFTER INSERT ON tasks
  FOR EACH ROW WHEN (NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL) EXECUTE FUNCTION task_counts_change();

CREATE TRIGGER task_counts_delete AFTER DELETE ON tasks
  FOR EACH ROW WHEN (OLD.trash_id IS NULL AND OLD.closed_at IS NOT NULL) EXECUTE FUNCTION task_counts_change();

CREATE TRIGGER task_counts_update AFTER UPDATE OF closed_at, trash_id, user_id ON tasks
  FOR EACH ROW WHEN ((OLD.trash_id IS NULL AND OLD.closed_at IS NOT NULL)
                       IS DISTINCT FROM (NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL)
                     OR OLD.user_id IS DISTINCT FROM NEW.user_id)
  EXECUTE FUNCTION task_counts_change();

-- A role's closed count walks that role's tasks through narrow indexes instead of every closed task's row.
CREATE INDEX tasks_live_closed ON tasks(id, closed_on, user_id) WHERE trash_id IS NULL;
CREATE INDEX tasks_life_role_closed ON tasks(user_id, life_role_id, closed_on) WHERE trash_id IS NULL;
