// The vector index over the real native core and sqlite-vec.
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  NoteRepository,
  ProjectRepository,
  SettingsService,
  type FrameworkBundle,
  type Note,
  type ScqaEntry,
} from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { resetEmbeddingBackoff } from "./embeddings";
import { KnowledgeVectorIndex } from "./knowledge-vector-index";

// Statements written, one per single call and each of a batch.
const writes = (calls: { cmd: string; args?: unknown }[]) =>
  calls.reduce((count, call) => {
    if (call.cmd === "workspace_db_execute") return count + 1;
    if (call.cmd === "workspace_db_execute_batch")
      return count + (call.args as { statements: unknown[] }).statements.length;
    return count;
  }, 0);
const inputsOf = (args: unknown) => {
  const input = (args as { body: { input: unknown } }).body.input;
  return Array.isArray(input) ? input.length : 1;
};

async function setup(patch: Record<string, unknown> = {}) {
  // Gemini has no embedding call here: vectors are the local hash embedding by design.
  await new SettingsService().updateVectorDatabaseSettings({ embeddingProvider: "gemini", ...patch });
  const project = await new ProjectRepository().create({ name: "P" });
  return { project, index: new KnowledgeVectorIndex({ readEmbeddingOptions: async () => ({}) }) };
}

describe("KnowledgeVectorIndex", () => {
  const workspace = useNativeWorkspace();
  const notes = new NoteRepository();
  afterEach(() => resetEmbeddingBackoff());

  it("skips an unchanged note, drops surplus chunks of a shorter one, never indexes a note without a project", async () => {
    const { project, index } = await setup();
    const bridge = workspace();
    const note = await notes.create({ title: "Long", content: "word ".repeat(500), projectId: project.id });
    await index.upsertNote(note);
    const db = (sql: string) =>
      bridge.invoke("workspace_db_select", { query: sql, bindValues: [] }) as Promise<Record<string, unknown>[]>;
    expect(await db("SELECT id FROM knowledge_chunk_map ORDER BY chunk_index")).toHaveLength(4);

    const before = bridge.calls.length;
    await index.upsertNote(note);
    expect(bridge.calls.slice(before).filter((call) => call.cmd.startsWith("workspace_db_execute"))).toEqual([]);

    await index.upsertNote({ ...note, content: "short now" });
    expect(await db("SELECT id FROM knowledge_chunk_map")).toEqual([{ id: `note:${note.id}:0` }]);
    expect(await db("SELECT count(*) AS n FROM knowledge_chunk_vec")).toEqual([{ n: 1 }]);

    const loose = await notes.create({ title: "Loose", content: "nowhere" });
    const writesBefore = writes(bridge.calls);
    await index.upsertNote(loose);
    expect(writes(bridge.calls)).toBe(writesBefore);
  });

  it("embeds a note once when it is upserted again while its first upsert still runs", async () => {
    const { project, index } = await setup();
    const bridge = workspace();
    const note = await notes.create({ title: "Long", content: "word ".repeat(500), projectId: project.id });
    await index.ensureReady();
    const before = writes(bridge.calls);
    const batchesBefore = bridge.callsOf("workspace_db_execute_batch").length;
    await Promise.all([index.upsertNote(note), index.upsertNote(note), index.syncProject(project.id, [note], [])]);
    // Four chunks: a map row, a vector delete and a vector insert each, in one transaction.
    expect(writes(bridge.calls) - before).toBe(12);
    expect(bridge.callsOf("workspace_db_execute_batch").length - batchesBefore).toBe(1);
  });

  it("stores a 2,000-character note as chunks starting at 0, 720 and 1,440", async () => {
    const { project, index } = await setup();
    const content = Array.from({ length: 400 }, (_, i) => String(i).padStart(4, "0"))
      .join(" ")
      .slice(0, 1998);
    const note = await notes.create({ title: "T", content, projectId: project.id });
    await index.upsertNote(note);
    const rows = (await workspace().invoke("workspace_db_select", {
      query: "SELECT id, snippet FROM knowledge_chunk_map ORDER BY chunk_index",
      bindValues: [],
    })) as { id: string; snippet: string }[];
    const text = `T ${content}`;
    expect(text).toHaveLength(2000);
    expect(rows.map((row) => [row.id, text.indexOf(row.snippet), row.snippet.length])).toEqual([
      [`note:${note.id}:0`, 0, 900],
      [`note:${note.id}:1`, 720, 900],
      [`note:${note.id}:2`, 1440, 560],
    ]);
    expect(
      await workspace().invoke("workspace_db_select", {
        query: "SELECT count(*) AS n FROM knowledge_chunk_vec",
        bindValues: [],
      }),
    ).toEqual([{ n: 3 }]);
  });

  it("rebuilds the vector table empty when the dimensions change", async () => {
    const { project, index } = await setup();
    const bridge = workspace();
    await index.upsertNote(await notes.create({ title: "A", content: "alpha", projectId: project.id }));
    await new SettingsService().updateVectorDatabaseSettings({ embeddingDimensions: 768 });
    expect(await index.ensureReady()).toBe(true);
    const sql = (await bridge.invoke("workspace_db_select", {
      query: "SELECT sql FROM sqlite_master WHERE name = 'knowledge_chunk_vec'",
      bindValues: [],
    })) as { sql: string }[];
    expect(sql[0]!.sql).toContain("float[768]");
    expect(
      await bridge.invoke("workspace_db_select", {
        query: "SELECT count(*) AS n FROM knowledge_chunk_map",
        bindValues: [],
      }),
    ).toEqual([{ n: 0 }]);
    expect(
      await bridge.invoke("workspace_db_select", {
        query: "SELECT dimensions FROM knowledge_vector_config",
        bindValues: [],
      }),
    ).toEqual([{ dimensions: 768 }]);
  });

  // Without the project partition the hundred nearer chunks of A filled all 72
  // neighbours and B's search came back empty.
  it("finds project B's three chunks although project A holds a hundred nearer ones", async () => {
    const { project: a, index } = await setup();
    const b = await new ProjectRepository().create({ name: "B" });
    for (let i = 0; i < 100; i += 1)
      await index.upsertSource({
        projectId: a.id,
        sourceId: `a${i}`,
        sourceType: "note",
        title: `A${i}`,
        text: `launch checklist ${i}`,
      });
    for (let i = 0; i < 3; i += 1)
      await index.upsertSource({
        projectId: b.id,
        sourceId: `b${i}`,
        sourceType: "note",
        title: `B${i}`,
        text: `budget review for the launch ${i}`,
      });
    const found = await index.search(b.id, "launch checklist");
    expect(found.map((hit) => hit.id).sort()).toEqual(["b0", "b1", "b2"]);
    expect(found[0]).toMatchObject({ sourceType: "note", sourceLabel: "Note", anchor: { query: "launch checklist" } });
  });

  it("answers the page of a PDF chunk and strips the markers from its snippet", async () => {
    const { project, index } = await setup();
    await index.upsertSource({
      projectId: project.id,
      sourceId: "d1",
      sourceType: "document",
      title: "Plan.pdf",
      text: "Plan.pdf\n[page 1] Intro text\n[page 7] The migration window opens in March",
    });
    const [hit] = await index.search(project.id, "  migration   window ");
    expect(hit).toMatchObject({ id: "d1", sourceType: "document", anchor: { page: 7, query: "migration window" } });
    expect(hit!.snippet).not.toContain("[page");
  });

  // Stale chunks of deleted notes survived a reload and reached the assistant.
  it("removes the chunks of notes gone from the database on the next sync, after a reload too", async () => {
    const { project, index } = await setup();
    const kept = await notes.create({ title: "Kept", content: "kept text", projectId: project.id });
    const gone = await notes.create({ title: "Gone", content: "gone text", projectId: project.id });
    await index.syncProject(project.id, [kept, gone], []);
    const reloaded = new KnowledgeVectorIndex({ readEmbeddingOptions: async () => ({}) });
    await reloaded.syncProject(project.id, [kept], []);
    const rows = (await workspace().invoke("workspace_db_select", {
      query: "SELECT DISTINCT source_id FROM knowledge_chunk_map",
      bindValues: [],
    })) as { source_id: string }[];
    expect(rows).toEqual([{ source_id: kept.id }]);
    expect(await reloaded.searchForChat(project.id, "gone text", {}, { maxResults: 500 })).toEqual([
      expect.objectContaining({ id: kept.id }),
    ]);
  });

  // A source embedded while the provider was down used to keep its hash vectors
  // for good; then, with Ollama not running, every sync after each backoff
  // embedded every such source again.
  it.each([
    {
      provider: "ollama",
      command: "request_ollama_json",
      options: { ollamaBaseUrl: "" },
      reply: (v: number[], n: number) => ({ embeddings: new Array(n).fill(v) }),
    },
    {
      provider: "openai",
      command: "request_openai_embeddings",
      options: { openAiApiKey: "k" },
      reply: (v: number[], n: number) => ({ data: Array.from({ length: n }, (_, index) => ({ index, embedding: v })) }),
    },
  ])(
    "keeps a source's hash vectors while $provider fails and embeds it again once it answers",
    async ({ provider, command, options, reply }) => {
      vi.useFakeTimers({ toFake: ["Date"] });
      try {
        const { project } = await setup({ embeddingProvider: provider, embeddingDimensions: 16 });
        const bridge = workspace();
        const index = new KnowledgeVectorIndex({ readEmbeddingOptions: async () => options });
        let up = false;
        bridge.override(command, (args) => {
          if (!up) throw "Could not reach the provider: connection refused";
          return reply(new Array(16).fill(0.25), inputsOf(args));
        });
        const asked = () => bridge.callsOf(command).length;
        const vectors = async () =>
          (
            (await bridge.invoke("workspace_db_select", {
              query: "SELECT vec_to_json(embedding) AS v FROM knowledge_chunk_vec ORDER BY chunk_id",
              bindValues: [],
            })) as { v: string }[]
          ).map((row) => JSON.parse(row.v) as number[]);
        const note = await notes.create({ title: "N", content: "word ".repeat(500), projectId: project.id });
        await index.syncProject(project.id, [note], []);
        const hashed = await vectors();
        expect(hashed).toHaveLength(4);
        const askedFirst = asked();

        // Still failing, in the backoff and after it: one probe, no chunk embedded or written again.
        for (const wait of [0, 61_000, 1_000]) {
          vi.advanceTimersByTime(wait);
          const writesBefore = writes(bridge.calls);
          await index.syncProject(project.id, [note], []);
          expect(writes(bridge.calls)).toBe(writesBefore);
        }
        expect(asked()).toBe(askedFirst + 1);
        expect(await vectors()).toEqual(hashed);

        up = true;
        vi.advanceTimersByTime(61_000);
        await index.syncProject(project.id, [note], []);
        // The probe, then the four chunks in one request.
        expect(asked()).toBe(askedFirst + 1 + 1 + 1);
        expect(await vectors()).toEqual(new Array(4).fill(new Array(16).fill(0.25)));
        const writesAfter = writes(bridge.calls);
        await index.syncProject(project.id, [note], []);
        expect(asked()).toBe(askedFirst + 3);
        expect(writes(bridge.calls)).toBe(writesAfter);
      } finally {
        vi.useRealTimers();
      }
    },
  );

  it("indexes filled planning sections under their labels and drops the ones emptied since", async () => {
    const { project, index } = await setup();
    const section = (sectionKey: string, content: string) => ({
      id: `s-${sectionKey}`,
      instanceId: "fw1",
      sectionKey,
      content,
      sortOrder: 0,
      metadata: {},
      createdAt: "",
      updatedAt: "",
    });
    const opord = (terrain: string): FrameworkBundle => ({
      instance: {
        id: "fw1",
        templateId: "template-opord",
        projectId: project.id,
        noteId: null,
        title: "Harbour order",
        createdAt: "",
        updatedAt: "",
      },
      template: {
        id: "template-opord",
        name: "OPORD",
        description: "",
        isBuiltin: true,
        createdAt: "",
        updatedAt: "",
        schema: {
          sections: [
            {
              key: "situation",
              label: "Situation",
              hint: "",
              required: false,
              type: "group",
              children: [
                { key: "situation.area_of_operations.terrain", label: "Terrain", hint: "", required: false },
                { key: "situation.enemy", label: "Enemy", hint: "", required: false },
              ],
            },
          ],
          allowCustomSections: false,
        },
      },
      sections: [section("situation.area_of_operations.terrain", terrain), section("situation.enemy", "   ")],
    });
    const entry = {
      id: "e1",
      projectId: project.id,
      frameworkInstanceId: "scqa1",
      createdAt: "",
      updatedAt: "",
      context: "Cranes are idle",
      situationNotes: "private scratch",
    } as unknown as ScqaEntry;
    await index.syncProjectPlanning(project.id, [opord("Tidal flats near the quay")], [entry]);
    const rows = (await workspace().invoke("workspace_db_select", {
      query:
        "SELECT source_id, title, snippet FROM knowledge_chunk_map WHERE source_type = 'planning' ORDER BY source_id",
      bindValues: [],
    })) as Record<string, string>[];
    expect(rows).toEqual([
      {
        source_id: "fw1:situation.area_of_operations.terrain",
        title: "Harbour order — Terrain",
        snippet: "Terrain Tidal flats near the quay",
      },
      { source_id: "scqa1:scqa.context", title: "SCQA — Context", snippet: "Context Cranes are idle" },
    ]);
    // "_" in a section key is matched literally, not as a wildcard.
    const [match] = await index.searchPlanning(project.id, "tidal flats", {}, [
      "situation.area_of_operations.terrain",
      "situation.area_of_operations_terrain",
    ]);
    expect(match).toMatchObject({
      sectionKey: "situation.area_of_operations.terrain",
      title: "Harbour order",
      sectionLabel: "Terrain",
    });
    expect(await index.searchPlanning(project.id, "tidal flats", {}, ["situation.area%"])).toEqual([]);

    await index.syncProjectPlanning(project.id, [opord("")], [entry]);
    const left = (await workspace().invoke("workspace_db_select", {
      query: "SELECT DISTINCT source_id FROM knowledge_chunk_map",
      bindValues: [],
    })) as Record<string, string>[];
    expect(left).toEqual([{ source_id: "scqa1:scqa.context" }]);
  });
});
