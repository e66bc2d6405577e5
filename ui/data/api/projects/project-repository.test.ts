import { describe, expect, it } from "vitest";
import { useNativeWorkspace } from "../../../testing/native-workspace";
import { DocumentRepository } from "../knowledge/document-repository";
import { getWorkspaceDbExecutor } from "../executor";
import { FrameworkRepository } from "../planning/framework-repository";
import { LinkRepository } from "../knowledge/link-repository";
import { MeetingNoteRepository } from "../meetings/meeting-note-repository";
import { NewsArticleRepository } from "../insights/news-article-repository";
import { NoteRepository } from "../knowledge/note-repository";
import { ProjectRepository, streakActiveWeekdays } from "./project-repository";
import { ScqaRepository } from "../planning/scqa-repository";
import { TaskRepository } from "./task-repository";

const iso = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/;
const uuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";

describe("ProjectRepository", () => {
  useNativeWorkspace();
  const projects = new ProjectRepository();

  it("creates, reads back, updates and deletes a project", async () => {
    const created = await projects.create({ name: "Apollo", metadata: { favorite: true, icon: "rocket" } });
    expect(created).toEqual({
      id: expect.stringMatching(new RegExp(`^project-${uuid}$`)),
      name: "Apollo",
      description: "",
      status: "active",
      experienceMode: "standard",
      createdAt: expect.stringMatching(iso),
      updatedAt: created.createdAt,
      metadata: { favorite: true, icon: "rocket" },
    });
    expect(await projects.getById(created.id)).toEqual(created);

    const updated = await projects.update(created.id, {
      name: "Apollo II",
      status: "completed",
      experienceMode: "momentum",
      description: null,
      metadata: { icon: "star" },
    });
    expect(updated).toMatchObject({
      name: "Apollo II",
      description: "",
      status: "completed",
      experienceMode: "momentum",
      metadata: { favorite: true, icon: "star" },
    });
    expect(updated.updatedAt >= created.updatedAt).toBe(true);

    await projects.delete(created.id);
    expect(await projects.getById(created.id)).toBeNull();
  });

  it("answers the prescribed sentences for a missing project", async () => {
    await expect(projects.update("project-missing", { name: "x" })).rejects.toThrow(
      "Project project-missing not found",
    );
    expect(await projects.getById("project-missing")).toBeNull();
  });

  it("lists projects newest first with distinct note and task counts", async () => {
    const empty = await projects.create({ name: "Empty" });
    const busy = await projects.create({ name: "Busy" });
    const notes = new NoteRepository();
    const tasks = new TaskRepository();
    for (const title of ["a", "b"]) await notes.create({ title, projectId: busy.id });
    for (const title of ["1", "2", "3"]) await tasks.create({ title, projectId: busy.id });
    await projects.update(busy.id, {});

    const list = await projects.list();
    expect(list.map((project) => [project.name, project.noteCount, project.taskCount])).toEqual([
      ["Busy", 2, 3],
      ["Empty", 0, 0],
    ]);
    expect((await projects.getById(empty.id))?.noteCount).toBeUndefined();
  });

  // Joining notes and tasks in one statement pairs every note of a project
  // with every task before counting: 2,000 notes and 10,000 tasks made the
  // list of projects take ten seconds.
  it("counts notes and tasks each on its own, never by joining both tables", async () => {
    const db = await getWorkspaceDbExecutor();
    const queries: string[] = [];
    const recording = new ProjectRepository(async () => ({
      ...db,
      select: (query, bindValues) => {
        queries.push(query);
        return db.select(query, bindValues);
      },
    }));
    const project = await projects.create({ name: "Counted" });
    for (const title of ["a", "b", "c"]) await new NoteRepository().create({ title, projectId: project.id });
    for (const title of ["1", "2"]) await new TaskRepository().create({ title, projectId: project.id });
    const [listed] = await recording.list();
    expect([listed?.noteCount, listed?.taskCount]).toEqual([3, 2]);
    expect(queries).toHaveLength(1);
    expect(queries[0]).not.toMatch(/\bJOIN\b/i);
  });

  it("reads an unexpected experience mode as standard", async () => {
    const project = await projects.create({ name: "Mode" });
    const db = await getWorkspaceDbExecutor();
    const rows = await db.select("SELECT id, experience_mode FROM projects WHERE id = $1", [project.id]);
    expect(rows[0]?.experience_mode).toBe("standard");
    const { mapProject } = await import("./project-repository");
    expect(mapProject({ ...rows[0], name: "Mode", experience_mode: "expert" }).experienceMode).toBe("standard");
    expect(mapProject({ ...rows[0], name: "Mode", experience_mode: "momentum" }).experienceMode).toBe("momentum");
  });

  it("takes the project's dependent rows with it and detaches its notes and frameworks", async () => {
    const project = await projects.create({ name: "Doomed" });
    const other = await projects.create({ name: "Survivor" });
    const note = await new NoteRepository().create({ title: "Kept", projectId: project.id });
    const task = await new TaskRepository().create({ title: "Gone", projectId: project.id });
    await new DocumentRepository().create({
      projectId: project.id,
      name: "a.md",
      filePath: "tavorin-files://document/d1",
      mimeType: "text/markdown",
      kind: "md",
      extractedText: "",
    });
    const frameworks = new FrameworkRepository();
    const instance = await frameworks.createInstance({ templateId: "template-scqa", projectId: project.id });
    await new ScqaRepository().create({ frameworkInstanceId: instance.id, projectId: project.id });
    const meetings = new MeetingNoteRepository();
    await meetings.createSession({ id: "meeting-1", projectId: project.id, title: "Kick-off" });
    await meetings.upsertTranscript("meeting-1", { refinedTranscript: "hello" });
    await new NewsArticleRepository().upsertRetainedArticles(
      project.id,
      [
        {
          id: "a1",
          title: "T",
          link: "https://example.test/a",
          summary: "",
          feedTitle: "F",
          feedUrl: "https://example.test/f",
        },
      ],
      "2024-05-01T00:00:00.000Z",
    );
    const link = await new LinkRepository().create({
      sourceType: "note",
      sourceId: note.id,
      targetType: "project",
      targetId: project.id,
    });
    await new TaskRepository().create({ title: "Other", projectId: other.id });

    await projects.delete(project.id);

    const db = await getWorkspaceDbExecutor();
    const count = async (table: string) => (await db.select(`SELECT COUNT(*) AS n FROM ${table}`))[0]?.n;
    expect(await count("tasks")).toBe(1);
    for (const table of [
      "documents",
      "scqa_entries",
      "meeting_note_sessions",
      "meeting_note_transcripts",
      "news_articles",
    ]) {
      expect(await count(table), table).toBe(0);
    }
    expect(await new TaskRepository().getById(task.id)).toBeNull();
    expect((await new NoteRepository().getById(note.id))?.projectId).toBeNull();
    expect((await frameworks.getInstanceById(instance.id))?.instance.projectId).toBeNull();
    expect(await new LinkRepository().listForEntity("project", project.id)).toEqual([link]);
  });
});

describe("streakActiveWeekdays", () => {
  it.each([
    [
      [6, 0, 0, 9, 2.5],
      [0, 6],
    ],
    [[], [1, 2, 3, 4, 5]],
    ["1,2", [1, 2, 3, 4, 5]],
    [undefined, [1, 2, 3, 4, 5]],
    [
      [3, 1],
      [1, 3],
    ],
  ])("%j reads as %j", (stored, expected) => {
    expect(streakActiveWeekdays({ momentumStreakActiveWeekdays: stored })).toEqual(expected);
  });
});
