// Workspace migration 10: the bookkeeping of the encrypted sync (runs, conflicts,
// committed snapshots). Released text.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

// Records each sync run with its direction, outcome and counts, and ties conflicts to their run,
// so a conflict needs an existing session and is deleted with it. Snapshot versions stand alone:
// they carry an object_key and checksum as sessions do, but no foreign key, and so survive the
// deletion of a run. There both values are required, while a session may leave them NULL. Start,
// creation and commit times have no default and must be supplied. The descending time indexes
// serve newest-first listings.
const char* const kWorkspace0010SyncMetadata = R"SQL(CREATE TABLE IF NOT EXISTS sync_sessions (
    id TEXT PRIMARY KEY,
    direction TEXT NOT NULL CHECK (direction IN ('upload', 'download', 'restore', 'register', 'refresh')),
    status TEXT NOT NULL CHECK (status IN ('pending', 'success', 'error')),
    started_at TEXT NOT NULL,
    completed_at TEXT,
    device_label TEXT NOT NULL DEFAULT '',
    object_key TEXT,
    checksum TEXT,
    bytes INTEGER NOT NULL DEFAULT 0,
    record_count INTEGER NOT NULL DEFAULT 0,
    conflict_count INTEGER NOT NULL DEFAULT 0,
    message TEXT NOT NULL DEFAULT '',
    error_message TEXT
);

CREATE TABLE IF NOT EXISTS sync_conflicts (
    id TEXT PRIMARY KEY,
    session_id TEXT NOT NULL REFERENCES sync_sessions(id) ON DELETE CASCADE,
    entity_type TEXT NOT NULL,
    local_id TEXT NOT NULL,
    remote_id TEXT NOT NULL,
    reason TEXT NOT NULL,
    created_at TEXT NOT NULL,
    metadata TEXT NOT NULL DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS sync_object_versions (
    id TEXT PRIMARY KEY,
    object_key TEXT NOT NULL,
    checksum TEXT NOT NULL,
    schema_version INTEGER NOT NULL,
    device_label TEXT NOT NULL DEFAULT '',
    committed_at TEXT NOT NULL,
    metadata TEXT NOT NULL DEFAULT '{}'
);

CREATE INDEX IF NOT EXISTS idx_sync_sessions_started ON sync_sessions(started_at DESC);
CREATE INDEX IF NOT EXISTS idx_sync_conflicts_session ON sync_conflicts(session_id);
CREATE INDEX IF NOT EXISTS idx_sync_object_versions_committed ON sync_object_versions(committed_at DESC);
)SQL";

}  // namespace tavorin::db_migrations::sql
