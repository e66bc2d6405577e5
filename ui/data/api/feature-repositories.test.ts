import { describe, expect, it } from "vitest";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { getWorkspaceDbExecutor } from "./executor";
import { FrameworkRepository } from "./planning/framework-repository";
import { MeetingNoteRepository } from "./meetings/meeting-note-repository";
import {
  NewsArticleRepository,
  retainedAfterRefresh,
  type RetainedArticleInput,
} from "./insights/news-article-repository";
import { ProjectRepository } from "./projects/project-repository";
import { ScqaRepository } from "./planning/scqa-repository";

describe("MeetingNoteRepository", () => {
  useNativeWorkspace();
  const meetings = new MeetingNoteRepository();

  it("finds, renames and deletes a session only inside its project", async () => {
    const projects = new ProjectRepository();
    const [a, b] = [await projects.create({ name: "A" }), await projects.create({ name: "B" })];
    const session = await meetings.createSession({ id: "meeting-1", projectId: a.id, title: "Stand-up" });
    expect(session).toMatchObject({
      id: "meeting-1",
      projectId: a.id,
      title: "Stand-up",
      updatedAt: session.createdAt,
    });
    expect(await meetings.getSessionById(b.id, "meeting-1")).toBeNull();

    expect(await meetings.renameSession(b.id, "meeting-1", "Hijack")).toBeNull();
    expect(await meetings.renameSession(a.id, "meeting-404", "Nothing")).toBeNull();
    expect((await meetings.getSessionById(a.id, "meeting-1"))?.title).toBe("Stand-up");
    expect((await meetings.renameSession(a.id, "meeting-1", "Retro"))?.title).toBe("Retro");
    expect(await meetings.listSessions(a.id)).toHaveLength(1);

    await meetings.upsertTranscript("meeting-1", { refinedTranscript: "x" });
    await meetings.deleteSession(b.id, "meeting-1");
    expect(await meetings.listSessions(a.id)).toHaveLength(1);
    await meetings.deleteSession(a.id, "meeting-1");
    expect(await meetings.listSessions(a.id)).toEqual([]);
    expect(await meetings.getTranscriptBySessionId("meeting-1")).toBeNull();
  });

  it("merges a transcript upsert field by field over what is stored", async () => {
    const project = await new ProjectRepository().create({ name: "A" });
    await meetings.createSession({ id: "meeting-2", projectId: project.id, title: "Call" });
    const sessionBefore = await meetings.getSessionById(project.id, "meeting-2");

    const first = await meetings.upsertTranscript("meeting-2", {
      rawSegments: [{ startMs: 0, endMs: 900, text: "Hi", speakerId: 0 }],
      hasSummaryGenerated: true,
      liveTranscriptionEnabled: true,
      audioPath: "tavorin-files://recording/r1",
      structuredSummarySections: { overview: "o" },
    });
    expect(first).toMatchObject({
      rawSegments: [{ startMs: 0, endMs: 900, text: "Hi", speakerId: 0 }],
      refinedTranscript: "",
      generatedActionItems: [],
      hasSummaryGenerated: true,
      liveTranscriptionEnabled: true,
      hasTranscriptProcessingCompleted: false,
      audioPath: "tavorin-files://recording/r1",
    });
    expect("rawTranscriptStartedAt" in first).toBe(false);
    expect("selectedTranscriptionModel" in first).toBe(false);

    const second = await meetings.upsertTranscript("meeting-2", {
      refinedTranscript: "Hello there",
      hasSummaryGenerated: null,
    });
    expect(second).toEqual({ ...first, refinedTranscript: "Hello there", updatedAt: second.updatedAt });
    expect(await meetings.getSessionById(project.id, "meeting-2")).toEqual(sessionBefore);

    await expect(meetings.upsertTranscript("meeting-missing", {})).rejects.toThrow(/FOREIGN KEY constraint failed/);
  });

  it("reads damaged JSON columns as their empty values", async () => {
    const project = await new ProjectRepository().create({ name: "A" });
    await meetings.createSession({ id: "meeting-3", projectId: project.id, title: "Call" });
    await meetings.upsertTranscript("meeting-3", {});
    const db = await getWorkspaceDbExecutor();
    await db.execute(
      "UPDATE meeting_note_transcripts SET raw_segments = 'not json', structured_summary_sections = '{', generated_action_items = '[1' WHERE session_id = $1",
      ["meeting-3"],
    );
    expect(await meetings.getTranscriptBySessionId("meeting-3")).toMatchObject({
      rawSegments: [],
      structuredSummarySections: {},
      generatedActionItems: [],
    });
  });
});

describe("NewsArticleRepository", () => {
  useNativeWorkspace();
  const news = new NewsArticleRepository();
  const article = (overrides: Partial<RetainedArticleInput>): RetainedArticleInput => ({
    id: "a",
    title: "Title",
    link: "https://news.test/a",
    summary: "",
    feedTitle: "Feed",
    feedUrl: "https://news.test/rss",
    ...overrides,
  });

  it("keeps one row per article key and its first fetch time", async () => {
    const { id: projectId } = await new ProjectRepository().create({ name: "P" });
    await news.upsertRetainedArticles(projectId, [article({ id: "first" })], "2024-05-01T00:00:00.000Z");
    await news.upsertRetainedArticles(
      projectId,
      [
        article({
          id: "second",
          link: "  HTTPS://NEWS.TEST/A ",
          author: "Ann",
          publishedAt: "2024-04-30T00:00:00.000Z",
        }),
      ],
      "2024-05-02T00:00:00.000Z",
    );
    expect(await news.listRetainedByProject(projectId, "2024-01-01T00:00:00.000Z")).toEqual([
      {
        id: "second",
        title: "Title",
        link: "  HTTPS://NEWS.TEST/A ",
        publishedAt: "2024-04-30T00:00:00.000Z",
        summary: "",
        author: "Ann",
        feedTitle: "Feed",
        feedUrl: "https://news.test/rss",
        firstFetchedAt: "2024-05-01T00:00:00.000Z",
        lastSeenAt: "2024-05-02T00:00:00.000Z",
      },
    ]);
    await news.upsertRetainedArticles(projectId, [], "2024-05-03T00:00:00.000Z");
  });

  it("orders by publication or last-seen time, then title without regard to case, and prunes before the cutoff", async () => {
    const { id: projectId } = await new ProjectRepository().create({ name: "P" });
    await news.upsertRetainedArticles(
      projectId,
      [
        article({ id: "old", title: "old", link: "l1", publishedAt: "2024-01-01T00:00:00.000Z" }),
        article({ id: "unpublished", title: "unpublished", link: "l2" }),
        article({ id: "b", title: "beta", link: "l3", publishedAt: "2024-03-01T00:00:00.000Z" }),
        article({ id: "A", title: "Alpha", link: "l4", publishedAt: "2024-03-01T00:00:00.000Z" }),
      ],
      "2024-02-01T00:00:00.000Z",
    );
    await news.upsertRetainedArticles(
      projectId,
      [article({ id: "stale", title: "stale", link: "l5" })],
      "2023-12-31T23:59:59.999Z",
    );

    const since = "2024-02-01T00:00:00.000Z";
    expect((await news.listRetainedByProject(projectId, since)).map((row) => row.id)).toEqual([
      "A",
      "b",
      "unpublished",
      "old",
    ]);
    await news.pruneRetainedArticlesBefore(projectId, since);
    expect((await news.listRetainedByProject(projectId, "0")).map((row) => row.id)).toEqual([
      "A",
      "b",
      "unpublished",
      "old",
    ]);
  });
  it("knows without reading the table again which rows a refresh leaves", async () => {
    const { id: projectId } = await new ProjectRepository().create({ name: "P" });
    await news.upsertRetainedArticles(
      projectId,
      [
        article({ id: "kept", title: "kept", link: "l1", publishedAt: "2024-03-01T00:00:00.000Z" }),
        article({ id: "seen again", title: "Again", link: "l2" }),
        article({ id: "zeta", title: "zeta", link: "l3", publishedAt: "2024-04-01T00:00:00.000Z" }),
      ],
      "2024-04-01T00:00:00.000Z",
    );
    await news.upsertRetainedArticles(
      projectId,
      [article({ id: "stale", title: "stale", link: "l4" })],
      "2024-03-20T00:00:00.000Z",
    );
    const cutoff = "2024-03-25T00:00:00.000Z";
    const before = await news.listRetainedByProject(projectId, cutoff);
    const refresh = [
      article({ id: "again, renamed link", title: "again", link: " L2 ", summary: "new" }),
      article({ id: "new", title: "Beta", link: "l5", publishedAt: "2024-04-01T00:00:00.000Z" }),
      article({ id: "newer", title: "alpha", link: "l6", publishedAt: "2024-04-01T00:00:00.000Z" }),
    ];
    await news.storeRefreshedArticles(projectId, refresh, "2024-04-02T00:00:00.000Z", cutoff);
    const listed = await news.listRetainedByProject(projectId, cutoff);
    expect(retainedAfterRefresh(before, refresh, "2024-04-02T00:00:00.000Z", cutoff)).toEqual(listed);
    expect(listed.map((row) => row.id)).toEqual(["again, renamed link", "newer", "new", "zeta", "kept"]);
  });

  it("writes a refresh's articles together or not at all", async () => {
    const { id: projectId } = await new ProjectRepository().create({ name: "P" });
    // A project that does not exist breaks the foreign key on the second row.
    const refused = news
      .upsertRetainedArticles(projectId, [article({ id: "ok", link: "l1" })], "2024-05-01T00:00:00.000Z")
      .then(() =>
        new NewsArticleRepository().upsertRetainedArticles(
          "missing-project",
          [article({ id: "x", link: "l2" })],
          "2024-05-01T00:00:00.000Z",
        ),
      );
    await expect(refused).rejects.toThrow();
    const both = news.upsertRetainedArticles(
      projectId,
      [
        article({ id: "kept?", link: "l3" }),
        { ...article({ id: "bad", link: "l4" }), title: null as unknown as string },
      ],
      "2024-05-02T00:00:00.000Z",
    );
    await expect(both).rejects.toThrow();
    expect((await news.listRetainedByProject(projectId, "0")).map((row) => row.id)).toEqual(["ok"]);
  });
});

describe("ScqaRepository", () => {
  useNativeWorkspace();
  const scqa = new ScqaRepository();

  it("creates one empty entry per framework instance and updates its texts", async () => {
    const { id: projectId } = await new ProjectRepository().create({ name: "P" });
    const instance = await new FrameworkRepository().createInstance({ templateId: "template-scqa", projectId });
    const entry = await scqa.create({ frameworkInstanceId: instance.id, projectId });
    expect(entry).toMatchObject({ id: expect.stringMatching(/^scqa-/), context: "", executiveSummary: "" });
    await expect(scqa.create({ frameworkInstanceId: instance.id, projectId })).rejects.toThrow(
      /UNIQUE constraint failed/,
    );

    const filled = await scqa.update(entry.id, { context: "Market", risksMitigation: "Hedge", executiveSummary: "Go" });
    expect(filled).toMatchObject({ context: "Market", risksMitigation: "Hedge", executiveSummary: "Go" });
    expect(await scqa.update(entry.id, { context: null })).toMatchObject({ context: "Market" });
    expect(await scqa.update(entry.id, { context: "" })).toMatchObject({ context: "", risksMitigation: "Hedge" });

    expect(await scqa.getByFrameworkInstanceId(instance.id)).toMatchObject({ id: entry.id, context: "" });
    expect(await scqa.listByProjectId(projectId)).toHaveLength(1);
    await expect(scqa.update("scqa-missing", {})).rejects.toThrow("SCQA entry scqa-missing not found");
  });
});
