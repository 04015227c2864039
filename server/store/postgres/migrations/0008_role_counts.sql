-- Which roles each live task with a closing date belongs to, and how many such tasks each role has, kept by
-- triggers, so that a role's count of closed tasks does not walk the role's history: its done count is the kept
-- count less the few of its tasks closing after today. A task belongs to the roles its links name and, when none
-- of those is a live role, to its primary role. Every change recomputes the memberships of the tasks it touches
-- from what is stored after it (row triggers run after the whole statement, so the result is the same whichever
-- order rows change in), moving the counts by the difference.
CREATE TABLE role_members (
  task_id  BIGINT NOT NULL,
  role_id  BIGINT NOT NULL,
  PRIMARY KEY (task_id, role_id)
);

CREATE TABLE role_counts (
  role_id  BIGINT PRIMARY KEY REFERENCES roles(id) ON DELETE CASCADE,
  closed   BIGINT NOT NULL DEFAULT 0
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

CREATE FUNCTION role_counts_role() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO role_counts (role_id) VALUES (NEW.id) ON CONFLICT DO NOTHING;
  RETURN NULL;
END
$$;
CREATE TRIGGER role_counts_role AFTER INSERT ON roles FOR EACH ROW EXECUTE FUNCTION role_counts_role();

-- The memberships of one task, recomputed from what is stored now; a task that is neither closed nor counted
-- anywhere (most new tasks) has nothing to recompute.
CREATE FUNCTION role_members_refresh(p_task BIGINT) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM role_members WHERE task_id = p_task)
     AND NOT EXISTS (SELECT 1 FROM tasks t WHERE t.id = p_task AND t.trash_id IS NULL AND t.closed_at IS NOT NULL) THEN
    RETURN;
  END IF;
  UPDATE role_counts SET closed = closed - 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = p_task);
  DELETE FROM role_members WHERE task_id = p_task;
  INSERT INTO role_members (task_id, role_id)
    SELECT p_task, m.role_id FROM (
      SELECT x.role_id FROM task_roles x WHERE x.task_id = p_task
      UNION
      SELECT t.life_role_id FROM tasks t WHERE t.id = p_task AND t.life_role_id IS NOT NULL
        AND NOT EXISTS (SELECT 1 FROM task_roles y JOIN roles yr ON yr.id = y.role_id AND yr.trash_id IS NULL
                        WHERE y.task_id = t.id)) m
    WHERE EXISTS (SELECT 1 FROM tasks t WHERE t.id = p_task AND t.trash_id IS NULL AND t.closed_at IS NOT NULL);
  UPDATE role_counts SET closed = closed + 1
    WHERE role_id IN (SELECT role_id FROM role_members WHERE task_id = p_task);
END
$$;

CREATE FUNCTION role_members_task() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'DELETE' THEN
    PERFORM role_members_refresh(OLD.id);
  ELSE
    PERFORM role_members_refresh(NEW.id);
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER role_members_task_insert AFTER INSERT ON tasks
  FOR EACH ROW WHEN (NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL) EXECUTE FUNCTION role_members_task();
CREATE TRIGGER role_members_task_delete AFTER DELETE ON tasks FOR EACH ROW EXECUTE FUNCTION role_members_task();
CREATE TRIGGER role_members_task_update AFTER UPDATE OF closed_at, trash_id, life_role_id, user_id ON tasks
  FOR EACH ROW WHEN ((OLD.trash_id IS NULL AND OLD.closed_at IS NOT NULL)
                       IS DISTINCT FROM (NEW.trash_id IS NULL AND NEW.closed_at IS NOT NULL)
                     OR OLD.life_role_id IS DISTINCT FROM NEW.life_role_id)
  EXECUTE FUNCTION role_members_task();

CREATE FUNCTION role_members_link() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP IN ('DELETE', 'UPDATE') THEN
    PERFORM role_members_refresh(OLD.task_id);
  END IF;
  IF TG_OP = 'INSERT' OR (TG_OP = 'UPDATE' AND NEW.task_id IS DISTINCT FROM OLD.task_id) THEN
    PERFORM role_members_refresh(NEW.task_id);
  END IF;
  RETURN NULL;
END
$$;

CREATE TRIGGER role_members_link_insert AFTER INSERT ON task_roles FOR EACH ROW EXECUTE FUNCTION role_members_link();
CREATE TRIGGER role_members_link_delete AFTER DELETE ON task_roles FOR EACH ROW EXECUTE FUNCTION role_members_link();
CREATE TRIGGER role_members_link_update AFTER UPDATE OF task_id, role_id ON task_roles
  FOR EACH ROW EXECUTE FUNCTION role_members_link();

-- A role going to the trash or coming back moves the tasks linked to it that have no other live role to their
-- primary role, or back.
CREATE FUNCTION role_members_role_trash() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
  linked BIGINT;
BEGIN
  FOR linked IN SELECT task_id FROM task_roles WHERE role_id = NEW.id LOOP
    PERFORM role_members_refresh(linked);
  END LOOP;
  RETURN NULL;
END
$$;

CREATE TRIGGER role_members_role_trash AFTER UPDATE OF trash_id ON roles
  FOR EACH ROW WHEN ((OLD.trash_id IS NULL) IS DISTINCT FROM (NEW.trash_id IS NULL))
  EXECUTE FUNCTION role_members_role_trash();
