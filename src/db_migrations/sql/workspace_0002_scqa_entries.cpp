// Workspace migration 2: the SCQA entry table in its first form, one entry per
// project (migration 5 rebuilds it per framework instance). Released text.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

// Creates a wide table with one text column per field of the form, where UNIQUE on project_id
// makes a second entry for the same project fail. Migration 5 depends on this shape: it renames
// the table, copies its columns by name and builds instance ids from project_id, which stay
// distinct only because of that UNIQUE. The text columns default to an empty string but still
// accept NULL, so readers must cope with both.
const char* const kWorkspace0002ScqaEntries = R"SQL(CREATE TABLE IF NOT EXISTS scqa_entries (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL UNIQUE REFERENCES projects(id) ON DELETE CASCADE,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now')),
    context TEXT DEFAULT '',
    current_state TEXT DEFAULT '',
    stakeholders TEXT DEFAULT '',
    scope TEXT DEFAULT '',
    assets TEXT DEFAULT '',
    constraints TEXT DEFAULT '',
    timeline TEXT DEFAULT '',
    situation_notes TEXT DEFAULT '',
    problems TEXT DEFAULT '',
    risks TEXT DEFAULT '',
    unknowns TEXT DEFAULT '',
    dependencies TEXT DEFAULT '',
    tradeoffs TEXT DEFAULT '',
    complication_notes TEXT DEFAULT '',
    core_question TEXT DEFAULT '',
    success_criteria TEXT DEFAULT '',
    decision_constraints TEXT DEFAULT '',
    alternatives TEXT DEFAULT '',
    question_notes TEXT DEFAULT '',
    recommendation TEXT DEFAULT '',
    rationale TEXT DEFAULT '',
    key_actions TEXT DEFAULT '',
    risks_mitigation TEXT DEFAULT '',
    next_steps TEXT DEFAULT '',
    answer_notes TEXT DEFAULT '',
    executive_summary TEXT DEFAULT ''
);

CREATE INDEX IF NOT EXISTS idx_scqa_entries_project ON scqa_entries(project_id);
)SQL";

}  // namespace tavorin::db_migrations::sql
