// Workspace migration 1: the base tables, their indexes and the SCQA and OPORD
// templates. Released text: its bytes are pinned by checksum in every database
// that applied it, so it never changes.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

// Builds the workspace tables that later migrations extend, then seeds two templates, which must
// come after their table. Deleting a project cascades to its tasks but only clears project_id on
// notes and framework instances. A template in use cannot be deleted, because template_id names no
// delete action. The links table and blocks.framework_instance_id have no foreign keys, so their
// writers must clean up. Defaults for updated_at apply on insert only. The real sort_order leaves
// room between neighbours, such as 1.5 between 1 and 2. Notes for maintainers belong outside the
// literal, whose bytes are all hashed.
const char* const kWorkspace0001InitialSchema = R"SQL(CREATE TABLE IF NOT EXISTS workspace_settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS projects (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT DEFAULT '',
    status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'archived', 'completed')),
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now')),
    metadata TEXT DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS notes (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    content TEXT NOT NULL DEFAULT '',
    project_id TEXT REFERENCES projects(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now')),
    metadata TEXT DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS tasks (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    description TEXT DEFAULT '',
    status TEXT NOT NULL DEFAULT 'todo' CHECK (status IN ('todo', 'in_progress', 'in_review', 'done', 'blocked', 'cancelled')),
    priority TEXT NOT NULL DEFAULT 'medium' CHECK (priority IN ('low', 'medium', 'high', 'critical')),
    start_date TEXT,
    due_date TEXT,
    completed_at TEXT,
    effort_points INTEGER,
    sort_order REAL NOT NULL DEFAULT 0,
    group_field TEXT DEFAULT '',
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now')),
    metadata TEXT DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS task_assignees (
    id TEXT PRIMARY KEY,
    task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    role TEXT DEFAULT 'responsible' CHECK (role IN ('responsible', 'accountable', 'consulted', 'informed'))
);

CREATE TABLE IF NOT EXISTS task_dependencies (
    id TEXT PRIMARY KEY,
    predecessor_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    successor_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    dependency_type TEXT NOT NULL DEFAULT 'finish_to_start' CHECK (dependency_type IN ('finish_to_start', 'start_to_start', 'finish_to_finish', 'start_to_finish')),
    UNIQUE (predecessor_id, successor_id)
);

CREATE TABLE IF NOT EXISTS tags (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    color TEXT DEFAULT '#6B7280'
);

CREATE TABLE IF NOT EXISTS task_tags (
    task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
    tag_id TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
    PRIMARY KEY (task_id, tag_id)
);

CREATE TABLE IF NOT EXISTS blocks (
    id TEXT PRIMARY KEY,
    note_id TEXT REFERENCES notes(id) ON DELETE CASCADE,
    framework_instance_id TEXT,
    block_type TEXT NOT NULL CHECK (block_type IN ('markdown', 'task_reference', 'table', 'mermaid', 'code', 'image', 'framework_section')),
    content TEXT NOT NULL DEFAULT '',
    sort_order REAL NOT NULL DEFAULT 0,
    metadata TEXT DEFAULT '{}',
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS links (
    id TEXT PRIMARY KEY,
    source_type TEXT NOT NULL CHECK (source_type IN ('project', 'note', 'task', 'framework_instance')),
    source_id TEXT NOT NULL,
    target_type TEXT NOT NULL CHECK (target_type IN ('project', 'note', 'task', 'framework_instance')),
    target_id TEXT NOT NULL,
    link_type TEXT NOT NULL DEFAULT 'reference',
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    metadata TEXT DEFAULT '{}',
    UNIQUE (source_type, source_id, target_type, target_id, link_type)
);

CREATE TABLE IF NOT EXISTS framework_templates (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    description TEXT DEFAULT '',
    schema TEXT NOT NULL,
    is_builtin INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS framework_instances (
    id TEXT PRIMARY KEY,
    template_id TEXT NOT NULL REFERENCES framework_templates(id),
    project_id TEXT REFERENCES projects(id) ON DELETE SET NULL,
    note_id TEXT REFERENCES notes(id) ON DELETE SET NULL,
    title TEXT DEFAULT '',
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS framework_sections (
    id TEXT PRIMARY KEY,
    instance_id TEXT NOT NULL REFERENCES framework_instances(id) ON DELETE CASCADE,
    section_key TEXT NOT NULL,
    content TEXT NOT NULL DEFAULT '',
    sort_order REAL NOT NULL DEFAULT 0,
    metadata TEXT DEFAULT '{}',
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_notes_project ON notes(project_id);
CREATE INDEX IF NOT EXISTS idx_tasks_project ON tasks(project_id);
CREATE INDEX IF NOT EXISTS idx_tasks_status ON tasks(status);
CREATE INDEX IF NOT EXISTS idx_tasks_due_date ON tasks(due_date);
CREATE INDEX IF NOT EXISTS idx_blocks_note ON blocks(note_id);
CREATE INDEX IF NOT EXISTS idx_blocks_framework ON blocks(framework_instance_id);
CREATE INDEX IF NOT EXISTS idx_links_source ON links(source_type, source_id);
CREATE INDEX IF NOT EXISTS idx_links_target ON links(target_type, target_id);
CREATE INDEX IF NOT EXISTS idx_framework_instances_project ON framework_instances(project_id);
CREATE INDEX IF NOT EXISTS idx_framework_instances_note ON framework_instances(note_id);
CREATE INDEX IF NOT EXISTS idx_framework_sections_instance ON framework_sections(instance_id);

INSERT OR IGNORE INTO framework_templates (id, name, description, schema, is_builtin, created_at, updated_at)
VALUES (
    'template-scqa',
    'SCQA',
    'Situation, complication, question, answer planning lens',
    '{"sections":[{"key":"situation","label":"Situation","hint":"Describe the current state","required":true},{"key":"complication","label":"Complication","hint":"What changed or went wrong","required":true},{"key":"question","label":"Question","hint":"The key question to resolve","required":true},{"key":"answer","label":"Answer","hint":"Your proposed solution","required":true}],"allowCustomSections":false}',
    1,
    datetime('now'),
    datetime('now')
);

INSERT OR IGNORE INTO framework_templates (id, name, description, schema, is_builtin, created_at, updated_at)
VALUES (
    'template-opord',
    'OPORD',
    'Operations order template for structured execution planning',
    '{"sections":[{"key":"situation","label":"Situation","hint":"Enemy, terrain, friendly forces","required":true},{"key":"mission","label":"Mission","hint":"Who, what, when, where, why","required":true},{"key":"execution","label":"Execution","hint":"Concept of operations and tasks","required":true},{"key":"sustainment","label":"Sustainment","hint":"Logistics and support","required":true},{"key":"command_signal","label":"Command & Signal","hint":"Communications and command","required":true}],"allowCustomSections":true}',
    1,
    datetime('now'),
    datetime('now')
);
)SQL";

}  // namespace tavorin::db_migrations::sql
