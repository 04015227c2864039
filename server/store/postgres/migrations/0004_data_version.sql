-- Each account's data version: advanced in the same transaction as every write that changes what any of the
-- account's answers hold, so that a read can tell in one row whether an answer it gave is still current.
ALTER TABLE accounts ADD COLUMN data_version BIGINT NOT NULL DEFAULT 1;
