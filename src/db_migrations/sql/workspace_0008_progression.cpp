// Workspace migration 8: the experience mode of a project and the tables of the
// momentum mode. Released text.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

// Adds a mode to projects, with existing rows taking 'standard', then creates the tables for
// points, rewards and reports. The ALTER has no IF NOT EXISTS form, so a second run would fail on
// the duplicate column. Profiles are unique per scope and scope_id, while project_id is a separate
// nullable column: only rows that fill it vanish with the project. Events keep blocked attempts
// beside awarded ones, and fingerprint has no UNIQUE, so the table itself accepts repeats.
// Deliveries name their entitlement without a foreign key and can outlive it. The indexes pair the
// scope with a descending time for newest-first reads.
const char* const kWorkspace0008Progression =
    R"SQL(ALTER TABLE projects ADD COLUMN experience_mode TEXT NOT NULL DEFAULT 'standard' CHECK (experience_mode IN ('standard', 'momentum'));

CREATE TABLE IF NOT EXISTS progression_profiles (
    id TEXT PRIMARY KEY,
    scope TEXT NOT NULL CHECK (scope IN ('user', 'project')),
    scope_id TEXT NOT NULL,
    project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
    current_xp INTEGER NOT NULL DEFAULT 0,
    lifetime_xp INTEGER NOT NULL DEFAULT 0,
    momentum_points INTEGER NOT NULL DEFAULT 0,
    level INTEGER NOT NULL DEFAULT 1,
    sub_rank INTEGER NOT NULL DEFAULT 1 CHECK (sub_rank IN (1, 2, 3)),
    prestige INTEGER NOT NULL DEFAULT 0,
    title TEXT NOT NULL DEFAULT '',
    streak_days INTEGER NOT NULL DEFAULT 0,
    last_activity_at TEXT,
    active_boosts TEXT NOT NULL DEFAULT '{}',
    legacy_stats TEXT NOT NULL DEFAULT '{}',
    unlocked_reward_ids TEXT NOT NULL DEFAULT '[]',
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now')),
    UNIQUE (scope, scope_id)
);

CREATE TABLE IF NOT EXISTS progression_events (
    id TEXT PRIMARY KEY,
    scope TEXT NOT NULL CHECK (scope IN ('user', 'project')),
    scope_id TEXT NOT NULL,
    project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
    action TEXT NOT NULL,
    entity_id TEXT,
    fingerprint TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('awarded', 'blocked')),
    blocked_reason TEXT,
    base_xp INTEGER NOT NULL DEFAULT 0,
    awarded_xp INTEGER NOT NULL DEFAULT 0,
    awarded_points INTEGER NOT NULL DEFAULT 0,
    modifiers TEXT NOT NULL DEFAULT '[]',
    metadata TEXT NOT NULL DEFAULT '{}',
    occurred_at TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS reward_inventory (
    id TEXT PRIMARY KEY,
    scope_id TEXT NOT NULL,
    reward_id TEXT NOT NULL,
    quantity INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL CHECK (status IN ('inventory', 'active', 'unlocked', 'expired')),
    unlocked_at TEXT NOT NULL,
    expires_at TEXT,
    metadata TEXT NOT NULL DEFAULT '{}',
    updated_at TEXT NOT NULL DEFAULT (datetime('now')),
    UNIQUE (scope_id, reward_id)
);

CREATE TABLE IF NOT EXISTS reward_redemptions (
    id TEXT PRIMARY KEY,
    scope_id TEXT NOT NULL,
    reward_id TEXT NOT NULL,
    cost_points INTEGER NOT NULL,
    redeemed_at TEXT NOT NULL,
    metadata TEXT NOT NULL DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS report_entitlements (
    id TEXT PRIMARY KEY,
    scope_id TEXT NOT NULL,
    reward_id TEXT NOT NULL,
    report_kind TEXT NOT NULL,
    project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
    granted_at TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    metadata TEXT NOT NULL DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS report_deliveries (
    id TEXT PRIMARY KEY,
    scope_id TEXT NOT NULL,
    entitlement_id TEXT NOT NULL,
    report_kind TEXT NOT NULL,
    project_id TEXT REFERENCES projects(id) ON DELETE CASCADE,
    period_key TEXT NOT NULL,
    title TEXT NOT NULL,
    summary TEXT NOT NULL DEFAULT '',
    payload TEXT NOT NULL DEFAULT '{}',
    generated_at TEXT NOT NULL,
    read_at TEXT,
    metadata TEXT NOT NULL DEFAULT '{}'
);

CREATE TABLE IF NOT EXISTS project_progression_cycles (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    profile_scope_id TEXT NOT NULL,
    event_type TEXT NOT NULL CHECK (event_type IN ('prestige', 'completed')),
    prestige INTEGER NOT NULL DEFAULT 0,
    level INTEGER NOT NULL DEFAULT 1,
    lifetime_xp INTEGER NOT NULL DEFAULT 0,
    momentum_points INTEGER NOT NULL DEFAULT 0,
    snapshot TEXT NOT NULL DEFAULT '{}',
    completed_at TEXT NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_progression_profiles_scope ON progression_profiles(scope, scope_id);
CREATE INDEX IF NOT EXISTS idx_progression_events_scope ON progression_events(scope, scope_id, occurred_at DESC);
CREATE INDEX IF NOT EXISTS idx_reward_inventory_scope ON reward_inventory(scope_id, updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_report_entitlements_scope ON report_entitlements(scope_id, expires_at DESC);
CREATE INDEX IF NOT EXISTS idx_report_deliveries_scope ON report_deliveries(scope_id, generated_at DESC);
CREATE INDEX IF NOT EXISTS idx_project_progression_cycles_project ON project_progression_cycles(project_id, completed_at DESC);
)SQL";

}  // namespace tavorin::db_migrations::sql
