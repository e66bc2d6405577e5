// Meeting-notes sessions of a project and their one transcript each. Removing a
// session removes its stored recording first; a recording that cannot be
// removed never keeps the session alive.
import {
  MeetingNoteRepository,
  type MeetingNoteSession,
  type MeetingNoteTranscript,
  type MeetingNoteTranscriptPatch,
} from "../../data";
import { deleteMeetingRecording } from "../api/transcription-model-commands";

export const recordingDeleteFailed = "Could not delete meeting recording file.";

export class MeetingNotesService {
  constructor(
    private readonly repository = new MeetingNoteRepository(),
    private readonly deleteRecording: (path: string) => Promise<unknown> = deleteMeetingRecording,
  ) {}

  listSessions(projectId: string): Promise<MeetingNoteSession[]> {
    return this.repository.listSessions(projectId);
  }

  getSession(projectId: string, id: string): Promise<MeetingNoteSession | null> {
    return this.repository.getSessionById(projectId, id);
  }

  async createSession(projectId: string, title?: string): Promise<MeetingNoteSession> {
    const trimmed = title?.trim() ?? "";
    const name = trimmed || `Meeting notes ${(await this.repository.listSessions(projectId)).length + 1}`;
    return this.repository.createSession({ id: `meeting-${crypto.randomUUID()}`, projectId, title: name });
  }

  async renameSession(projectId: string, id: string, title: string): Promise<MeetingNoteSession | null> {
    const trimmed = title.trim();
    if (!trimmed) return this.repository.getSessionById(projectId, id);
    return this.repository.renameSession(projectId, id, trimmed);
  }

  async deleteSession(projectId: string, id: string): Promise<void> {
    const transcript = await this.getTranscript(projectId, id);
    if (transcript?.audioPath) {
      try {
        await this.deleteRecording(transcript.audioPath);
      } catch (error) {
        console.error(recordingDeleteFailed, error);
      }
    }
    await this.repository.deleteSession(projectId, id);
  }

  async getTranscript(projectId: string, id: string): Promise<MeetingNoteTranscript | null> {
    if (!(await this.repository.getSessionById(projectId, id))) return null;
    return this.repository.getTranscriptBySessionId(id);
  }

  async upsertTranscript(
    projectId: string,
    id: string,
    patch: MeetingNoteTranscriptPatch,
  ): Promise<MeetingNoteTranscript> {
    if (!(await this.repository.getSessionById(projectId, id))) throw new Error(`Meeting note session ${id} not found`);
    return this.repository.upsertTranscript(id, patch);
  }
}

export const meetingNotesService = new MeetingNotesService();
