// Workspace migration 3: the documents of the knowledge base. Released text.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

// Stores one row per document with its extracted text and summary, both empty until filled in. The
// CHECK tests kind alone and does not compare it with mime_type. A further kind needs a later
// migration, and deleting the project removes the rows.
const char* const kWorkspace0003Documents = R"SQL(CREATE TABLE IF NOT EXISTS documents (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    file_path TEXT NOT NULL,
    mime_type TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('png', 'jpg', 'pdf', 'docx', 'doc', 'odt', 'pages', 'pptx', 'ppt', 'odp', 'key', 'xlsx', 'xls', 'ods', 'csv', 'numbers', 'txt', 'md')),
    extracted_text TEXT NOT NULL DEFAULT '',
    summary TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_documents_project ON documents(project_id);
)SQL";

}  // namespace tavorin::db_migrations::sql
