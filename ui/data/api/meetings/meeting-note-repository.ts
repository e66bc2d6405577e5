// Meeting notes of a project (table `meeting_note_sessions`) and their one
// transcript each (table `meeting_note_transcripts`, keyed by the session). A
// session is only ever found inside its own project. Transcript writes are
// upserts that keep every field the patch leaves out.
import type { MeetingNoteSession, MeetingNoteTranscript } from "../../types/records";
import { nowIso, parseJsonOr, readFlag, textOr, writeFlag, type JsonObject } from "../conventions";
import { getWorkspaceDbExecutor, type DbRow, type ExecutorFactory, type WorkspaceDbExecutor } from "../executor";

export interface CreateMeetingNoteSessionInput {
  id: string;
  projectId: string;
  title: string;
}

export type MeetingNoteTranscriptPatch = {
  [K in Exclude<keyof MeetingNoteTranscript, "updatedAt">]?: MeetingNoteTranscript[K] | null;
};

const sessionColumns = "id, project_id, title, created_at, updated_at";
const sessionById = `SELECT ${sessionColumns} FROM meeting_note_sessions WHERE project_id = $1 AND id = $2 LIMIT 1`;
const transcriptColumns =
  "session_id, raw_segments, raw_transcript_started_at, refined_transcript, structured_summary_sections, " +
  "generated_action_items, has_transcript_processing_completed, has_summary_generated, has_actions_generated, " +
  "identify_speakers_enabled, live_transcription_enabled, selected_transcription_model, audio_path, updated_at";

const flags = [
  ["hasTranscriptProcessingCompleted", "has_transcript_processing_completed"],
  ["hasSummaryGenerated", "has_summary_generated"],
  ["hasActionsGenerated", "has_actions_generated"],
  ["identifySpeakersEnabled", "identify_speakers_enabled"],
  ["liveTranscriptionEnabled", "live_transcription_enabled"],
] as const;

export function mapSession(row: DbRow): MeetingNoteSession {
  return {
    id: String(row.id),
    projectId: textOr(row.project_id),
    title: textOr(row.title),
    createdAt: textOr(row.created_at),
    updatedAt: textOr(row.updated_at),
  };
}

export function mapTranscript(row: DbRow): MeetingNoteTranscript {
  const transcript: MeetingNoteTranscript = {
    rawSegments: parseJsonOr(row.raw_segments, []),
    refinedTranscript: textOr(row.refined_transcript),
    structuredSummarySections: parseJsonOr<JsonObject>(row.structured_summary_sections, {}),
    generatedActionItems: parseJsonOr(row.generated_action_items, []),
    hasTranscriptProcessingCompleted: false,
    hasSummaryGenerated: false,
    hasActionsGenerated: false,
    identifySpeakersEnabled: false,
    liveTranscriptionEnabled: false,
    updatedAt: textOr(row.updated_at),
  };
  for (const [field, column] of flags) transcript[field] = readFlag(row[column]);
  if (typeof row.raw_transcript_started_at === "string")
    transcript.rawTranscriptStartedAt = row.raw_transcript_started_at;
  if (typeof row.selected_transcription_model === "string") {
    transcript.selectedTranscriptionModel = row.selected_transcription_model;
  }
  if (typeof row.audio_path === "string") transcript.audioPath = row.audio_path;
  return transcript;
}

export class MeetingNoteRepository {
  constructor(private readonly executorFactory: ExecutorFactory = getWorkspaceDbExecutor) {}

  async listSessions(projectId: string): Promise<MeetingNoteSession[]> {
    const db = await this.executorFactory();
    const rows = await db.select(
      `SELECT ${sessionColumns} FROM meeting_note_sessions WHERE project_id = $1 ORDER BY updated_at DESC`,
      [projectId],
    );
    return rows.map(mapSession);
  }

  async getSessionById(projectId: string, id: string): Promise<MeetingNoteSession | null> {
    const db = await this.executorFactory();
    const rows = await db.select(sessionById, [projectId, id]);
    return rows[0] ? mapSession(rows[0]) : null;
  }

  async createSession(input: CreateMeetingNoteSessionInput): Promise<MeetingNoteSession> {
    const db = await this.executorFactory();
    await db.execute(`INSERT INTO meeting_note_sessions (${sessionColumns}) VALUES ($1, $2, $3, $4, $4)`, [
      input.id,
      input.projectId,
      input.title,
      nowIso(),
    ]);
    const rows = await db.select(sessionById, [input.projectId, input.id]);
    if (!rows[0]) throw new Error("Failed to create meeting note session");
    return mapSession(rows[0]);
  }

  async renameSession(projectId: string, id: string, title: string): Promise<MeetingNoteSession | null> {
    const db = await this.executorFactory();
    if ((await db.select(sessionById, [projectId, id])).length === 0) return null;
    await db.execute("UPDATE meeting_note_sessions SET title = $3, updated_at = $4 WHERE project_id = $1 AND id = $2", [
      projectId,
      id,
      title,
      nowIso(),
    ]);
    const rows = await db.select(sessionById, [projectId, id]);
    return rows[0] ? mapSession(rows[0]) : null;
  }

  // The transcript goes with the session through its foreign key.
  async deleteSession(projectId: string, id: string): Promise<void> {
    const db = await this.executorFactory();
    await db.execute("DELETE FROM meeting_note_sessions WHERE project_id = $1 AND id = $2", [projectId, id]);
  }

  async getTranscriptBySessionId(sessionId: string): Promise<MeetingNoteTranscript | null> {
    return this.transcriptOn(await this.executorFactory(), sessionId);
  }

  // Each field comes from the patch, else from the stored transcript, else its
  // default; the session's own `updated_at` is left alone.
  async upsertTranscript(sessionId: string, patch: MeetingNoteTranscriptPatch): Promise<MeetingNoteTranscript> {
    const db = await this.executorFactory();
    const current = await this.transcriptOn(db, sessionId);
    const pick = <K extends keyof MeetingNoteTranscriptPatch>(key: K) => patch[key] ?? current?.[key] ?? null;
    const values = [
      sessionId,
      JSON.stringify(pick("rawSegments") ?? []),
      pick("rawTranscriptStartedAt"),
      pick("refinedTranscript") ?? "",
      JSON.stringify(pick("structuredSummarySections") ?? {}),
      JSON.stringify(pick("generatedActionItems") ?? []),
      ...flags.map(([field]) => writeFlag(Boolean(pick(field)))),
      pick("selectedTranscriptionModel"),
      pick("audioPath"),
      nowIso(),
    ];
    const placeholders = values.map((_, index) => `$${index + 1}`).join(", ");
    const updates = transcriptColumns
      .split(", ")
      .slice(1)
      .map((column) => `${column} = excluded.${column}`)
      .join(", ");
    await db.execute(
      `INSERT INTO meeting_note_transcripts (${transcriptColumns}) VALUES (${placeholders})
       ON CONFLICT(session_id) DO UPDATE SET ${updates}`,
      values,
    );
    const stored = await this.transcriptOn(db, sessionId);
    if (!stored) throw new Error("Meeting note transcript could not be reloaded after upsert");
    return stored;
  }

  private async transcriptOn(db: WorkspaceDbExecutor, sessionId: string): Promise<MeetingNoteTranscript | null> {
    const rows = await db.select(
      `SELECT ${transcriptColumns} FROM meeting_note_transcripts WHERE session_id = $1 LIMIT 1`,
      [sessionId],
    );
    return rows[0] ? mapTranscript(rows[0]) : null;
  }
}
