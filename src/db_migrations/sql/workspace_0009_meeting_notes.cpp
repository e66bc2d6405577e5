// Workspace migration 9: meeting notes and their transcripts. Released text.
#include "db_migrations/migration_sql.h"

namespace tavorin::db_migrations::sql {

// Splits a meeting into a small session row and a wide transcript row, so sessions can be listed
// without reading the transcript text. The transcript's primary key is also its foreign key: a
// session has at most one transcript, must exist before it, and takes it along when deleted. Each
// table has its own updated_at, set by default on insert only, so a writer that changes a row must
// set the time itself. Segments and action items default to an empty JSON array, summary sections
// to an empty object.
const char* const kWorkspace0009MeetingNotes = R"SQL(CREATE TABLE IF NOT EXISTS meeting_note_sessions (
    id TEXT PRIMARY KEY,
    project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE TABLE IF NOT EXISTS meeting_note_transcripts (
    session_id TEXT PRIMARY KEY REFERENCES meeting_note_sessions(id) ON DELETE CASCADE,
    raw_segments TEXT NOT NULL DEFAULT '[]',
    raw_transcript_started_at TEXT,
    refined_transcript TEXT NOT NULL DEFAULT '',
    structured_summary_sections TEXT NOT NULL DEFAULT '{}',
    generated_action_items TEXT NOT NULL DEFAULT '[]',
    has_transcript_processing_completed INTEGER NOT NULL DEFAULT 0,
    has_summary_generated INTEGER NOT NULL DEFAULT 0,
    has_actions_generated INTEGER NOT NULL DEFAULT 0,
    identify_speakers_enabled INTEGER NOT NULL DEFAULT 0,
    live_transcription_enabled INTEGER NOT NULL DEFAULT 0,
    selected_transcription_model TEXT,
    audio_path TEXT,
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_meeting_note_sessions_project ON meeting_note_sessions(project_id);
CREATE INDEX IF NOT EXISTS idx_meeting_note_sessions_updated ON meeting_note_sessions(updated_at DESC);
CREATE INDEX IF NOT EXISTS idx_meeting_note_transcripts_updated ON meeting_note_transcripts(updated_at DESC);
)SQL";

}  // namespace tavorin::db_migrations::sql
