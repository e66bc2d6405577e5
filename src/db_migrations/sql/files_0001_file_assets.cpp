// Files-database migration 1: assets, their chunks and whole document bytes.
// No time defaults: every writer supplies its times. Released text.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

// Holds file contents in a database apart from the workspace, so project_id and linked_id are
// plain text: a SQLite foreign key cannot reach into another database file, and deleting a project
// there removes nothing here. Bytes hang on an asset row, either as numbered chunks or as one
// blob. The asset must be inserted first, and deleting it cascades to both tables. The key
// (asset_id, chunk_index) refuses a repeated chunk number and also serves ordered reads.
const char* const kFiles0001FileAssets = R"SQL(CREATE TABLE IF NOT EXISTS file_assets (
    id TEXT PRIMARY KEY,
    asset_type TEXT NOT NULL CHECK (asset_type IN ('document', 'recording')),
    project_id TEXT NOT NULL,
    linked_id TEXT NOT NULL,
    name TEXT NOT NULL,
    mime_type TEXT NOT NULL,
    byte_size INTEGER NOT NULL DEFAULT 0,
    sha256 TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS file_chunks (
    asset_id TEXT NOT NULL REFERENCES file_assets(id) ON DELETE CASCADE,
    chunk_index INTEGER NOT NULL,
    data BLOB NOT NULL,
    PRIMARY KEY (asset_id, chunk_index)
);

CREATE TABLE IF NOT EXISTS document_blobs (
    asset_id TEXT PRIMARY KEY REFERENCES file_assets(id) ON DELETE CASCADE,
    data BLOB NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_file_assets_project ON file_assets(project_id);
CREATE INDEX IF NOT EXISTS idx_file_assets_linked ON file_assets(linked_id);
CREATE INDEX IF NOT EXISTS idx_file_assets_type ON file_assets(asset_type);
)SQL";

}  // namespace tavorin::db_migrations::sql
