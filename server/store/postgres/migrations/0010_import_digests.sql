-- Documents imported into an account, by digest: a second import of the same one is refused unless asked for.
CREATE TABLE import_digests (
  user_id     BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  digest      TEXT NOT NULL,
  created_at  TEXT NOT NULL,
  PRIMARY KEY (user_id, digest)
);

-- An export walks an account's live tasks in id order, a page at a time.
CREATE INDEX tasks_user_live_id ON tasks(user_id, id) WHERE trash_id IS NULL;
