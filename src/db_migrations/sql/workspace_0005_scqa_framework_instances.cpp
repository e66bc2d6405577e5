// Workspace migration 5: SCQA entries rebuilt so that each belongs to one
// framework instance; every project that had an entry gets its SCQA instance.
// Released text.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

// Moves the entries to a new table through a renamed copy, and the order of steps matters.
// Instances are inserted before entries, whose foreign key needs them; both build the same id, so
// project 'a' yields 'framework-scqa-a' twice. The ids cannot clash among themselves, since the
// old table held one entry per project. The indexes come after the drop because the old
// idx_scqa_entries_project follows the renamed table and keeps its name until then; created
// earlier, IF NOT EXISTS would silently skip it and the new table would end up without it.
const char* const kWorkspace0005ScqaFrameworkInstances = R"SQL(ALTER TABLE scqa_entries RENAME TO scqa_entries_legacy;

CREATE TABLE IF NOT EXISTS scqa_entries (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    framework_instance_id TEXT NOT NULL UNIQUE REFERENCES framework_instances(id) ON DELETE CASCADE,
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

INSERT OR IGNORE INTO framework_instances (id, template_id, project_id, note_id, title, created_at, updated_at)
SELECT 'framework-scqa-' || project_id, 'template-scqa', project_id, NULL, '', created_at, updated_at
FROM scqa_entries_legacy;

INSERT INTO scqa_entries (
    id, project_id, framework_instance_id, created_at, updated_at,
    context, current_state, stakeholders, scope, assets, constraints, timeline, situation_notes,
    problems, risks, unknowns, dependencies, tradeoffs, complication_notes,
    core_question, success_criteria, decision_constraints, alternatives, question_notes,
    recommendation, rationale, key_actions, risks_mitigation, next_steps, answer_notes,
    executive_summary
)
SELECT
    id, project_id, 'framework-scqa-' || project_id, created_at, updated_at,
    context, current_state, stakeholders, scope, assets, constraints, timeline, situation_notes,
    problems, risks, unknowns, dependencies, tradeoffs, complication_notes,
    core_question, success_criteria, decision_constraints, alternatives, question_notes,
    recommendation, rationale, key_actions, risks_mitigation, next_steps, answer_notes,
    executive_summary
FROM scqa_entries_legacy;

DROP TABLE scqa_entries_legacy;

CREATE INDEX IF NOT EXISTS idx_scqa_entries_project ON scqa_entries(project_id);
CREATE INDEX IF NOT EXISTS idx_scqa_entries_framework ON scqa_entries(framework_instance_id);
)SQL";

}  // namespace tavorin::db_migrations::sql
