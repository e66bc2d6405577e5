// Meeting sessions and their recordings over the real native core.
import { describe, expect, it, vi } from "vitest";
import { invoke } from "../../bridge";
import { ProjectRepository } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { MeetingNotesService, recordingDeleteFailed } from "./meeting-notes-service";

async function setup() {
  const project = await new ProjectRepository().create({ name: "P" });
  const other = await new ProjectRepository().create({ name: "Q" });
  return { project, other, service: new MeetingNotesService() };
}

describe("MeetingNotesService", () => {
  useNativeWorkspace();

  it("numbers untitled sessions, trims titles and keeps a title that a blank rename would erase", async () => {
    const { project, other, service } = await setup();
    const first = await service.createSession(project.id);
    const second = await service.createSession(project.id, "   ");
    const named = await service.createSession(project.id, "  Standup  ");
    expect([first.title, second.title, named.title]).toEqual(["Meeting notes 1", "Meeting notes 2", "Standup"]);
    expect(first.id).toMatch(/^meeting-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect((await service.createSession(other.id)).title).toBe("Meeting notes 1");

    expect(await service.renameSession(project.id, first.id, "  \t ")).toEqual(first);
    expect(await service.renameSession(project.id, "meeting-absent", "x")).toBeNull();
    expect(await service.renameSession(other.id, first.id, "x")).toBeNull();
    expect((await service.renameSession(project.id, first.id, "  Kick-off "))?.title).toBe("Kick-off");
    expect((await service.listSessions(project.id))[0]?.title).toBe("Kick-off");
  });

  it("keeps transcripts inside their own project", async () => {
    const { project, other, service } = await setup();
    const session = await service.createSession(project.id);
    await expect(service.upsertTranscript(project.id, "meeting-unknown", { refinedTranscript: "x" })).rejects.toThrow(
      "Meeting note session meeting-unknown not found",
    );
    await expect(service.upsertTranscript(other.id, session.id, { refinedTranscript: "x" })).rejects.toThrow(
      `Meeting note session ${session.id} not found`,
    );
    const stored = await service.upsertTranscript(project.id, session.id, {
      refinedTranscript: "Notes",
      identifySpeakersEnabled: true,
    });
    expect(stored).toMatchObject({
      refinedTranscript: "Notes",
      identifySpeakersEnabled: true,
      hasTranscriptProcessingCompleted: false,
    });
    expect(
      (await service.upsertTranscript(project.id, session.id, { hasSummaryGenerated: true })).refinedTranscript,
    ).toBe("Notes");
    expect(await service.getTranscript(other.id, session.id)).toBeNull();
    expect(await service.getTranscript(project.id, "meeting-unknown")).toBeNull();
  });

  it("removes a session with its stored recording, and without it when the recording cannot be removed", async () => {
    const { project, service } = await setup();
    const recorded = await service.createSession(project.id);
    const saved = await invoke<{ storageUri: string }>("save_recording_wav", {
      samples: [1, 2, 3, 4],
      sampleRate: 16000,
      sessionId: recorded.id,
      projectId: project.id,
    });
    await service.upsertTranscript(project.id, recorded.id, { audioPath: saved.storageUri });
    await service.deleteSession(project.id, recorded.id);
    expect(await service.getSession(project.id, recorded.id)).toBeNull();
    expect(await invoke("read_recording_wav_meta", { path: saved.storageUri })).toEqual({
      durationMs: 0,
      sampleRate: 16000,
      sampleCount: 0,
    });

    const legacy = await service.createSession(project.id);
    await service.upsertTranscript(project.id, legacy.id, { audioPath: "/home/user/old-meeting.wav" });
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      await service.deleteSession(project.id, legacy.id);
      expect(logged).toHaveBeenCalledWith(
        recordingDeleteFailed,
        expect.objectContaining({
          message: "Only Tavorin-managed recording assets can be deleted.",
        }),
      );
    } finally {
      logged.mockRestore();
    }
    expect(await service.listSessions(project.id)).toEqual([]);
  });
});
