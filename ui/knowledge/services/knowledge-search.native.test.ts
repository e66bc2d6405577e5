// The knowledge search other parts read through the workspace, answered by the
// vector index over the real native core once the shell's registration is in.
import { afterEach, describe, expect, it } from "vitest";
import { NoteRepository, ProjectRepository, SettingsService } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import {
  knowledgeSearchMissing,
  registerKnowledgeSearch,
  searchForChat,
  searchPlanning,
} from "../../workspace/knowledge-search";
import { knowledgeSearch } from "./knowledge-search";
import { knowledgeVectorIndex } from "./knowledge-vector-index";

describe("the registered knowledge search", () => {
  useNativeWorkspace();
  let unregister = () => {};
  afterEach(() => unregister());

  it("finds the project's notes and planning sections the index holds, and fails while none is registered", async () => {
    // Gemini has no embedding call here: vectors are the local hash embedding.
    await new SettingsService().updateVectorDatabaseSettings({ embeddingProvider: "gemini" });
    const project = await new ProjectRepository().create({ name: "Harbour" });
    const other = await new ProjectRepository().create({ name: "Elsewhere" });
    const note = await new NoteRepository().create({
      title: "Tides",
      content: "Tidal flats at dawn",
      projectId: project.id,
    });
    await knowledgeVectorIndex.upsertNote(note, {});
    await knowledgeVectorIndex.upsertSource(
      {
        projectId: project.id,
        sourceId: "fw1:situation.terrain",
        sourceType: "planning",
        title: "Harbour order — Terrain",
        text: "Terrain Tidal flats near the quay",
      },
      {},
    );

    await expect(searchForChat(project.id, "tidal flats")).rejects.toThrow(knowledgeSearchMissing);
    await expect(searchPlanning(project.id, "tidal flats")).rejects.toThrow(knowledgeSearchMissing);

    unregister = registerKnowledgeSearch(knowledgeSearch);
    expect(await searchForChat(project.id, "tidal flats", {}, { sourceType: "note" })).toEqual([
      expect.objectContaining({ id: note.id, title: "Tides", sourceType: "note" }),
    ]);
    expect(await searchPlanning(project.id, "tidal flats", {}, ["situation.terrain"])).toEqual([
      expect.objectContaining({ sectionKey: "situation.terrain", title: "Harbour order", sectionLabel: "Terrain" }),
    ]);
    expect(await searchForChat(other.id, "tidal flats")).toEqual([]);

    unregister();
    await expect(searchForChat(project.id, "tidal flats")).rejects.toThrow(knowledgeSearchMissing);
  });
});
