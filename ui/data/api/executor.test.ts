import { describe, expect, it } from "vitest";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { getWorkspaceDbExecutor, resetWorkspaceDbExecutor } from "./executor";
import { NoteRepository } from "./knowledge/note-repository";

describe("WorkspaceDbExecutor", () => {
  const native = useNativeWorkspace();

  it("sends an empty bind list when a select has no values", async () => {
    const db = await getWorkspaceDbExecutor();
    expect(await db.select("SELECT id FROM projects")).toEqual([]);
    expect(native().callsOf("workspace_db_select").at(-1)?.args).toEqual({
      query: "SELECT id FROM projects",
      bindValues: [],
    });
  });

  it("binds $N by number wherever it stands, however often", async () => {
    const notes = new NoteRepository();
    const first = await notes.create({ title: "First" });
    const second = await notes.create({ title: "Second" });
    const db = await getWorkspaceDbExecutor();
    await db.execute(
      "UPDATE notes SET title = $2, content = $3, project_id = $4, metadata = $5, updated_at = $6 WHERE id = $1",
      [first.id, "Renamed", "Body", null, '{"k":1}', "2030-01-01T00:00:00.000Z"],
    );
    expect(await notes.getById(first.id)).toMatchObject({ title: "Renamed", content: "Body", metadata: { k: 1 } });
    expect(await notes.getById(second.id)).toEqual(second);

    const rows = await db.select("SELECT COUNT(*) AS n FROM notes WHERE title = $1 OR content = $1", ["Body"]);
    expect(rows).toEqual([{ n: 1 }]);
  });

  it("rejects with exactly the sentence the command answered", async () => {
    const db = await getWorkspaceDbExecutor();
    await expect(
      db.execute("INSERT INTO projects (id, name, status) VALUES ($1, $2, $3)", ["p", "P", "paused"]),
    ).rejects.toThrow(/^Could not execute database statement: CHECK constraint failed/);
    await expect(db.execute("SELECT 1; SELECT 2")).rejects.toThrow(/^Only one database statement may be executed\.$/);
  });

  it("runs a batch as one transaction: all of it, or none when a statement fails", async () => {
    const db = await getWorkspaceDbExecutor();
    const project = ["INSERT INTO projects (id, name) VALUES ($1, $2)", ["p", "P"]] as const;
    const task = (id: string) => ({
      query: "INSERT INTO tasks (id, project_id, title) VALUES ($1, 'p', $1)",
      bindValues: [id],
    });
    await expect(
      db.executeBatch([{ query: project[0], bindValues: project[1] }, task("t1"), task("t1")]),
    ).rejects.toThrow(/^Could not execute database statement: UNIQUE constraint failed: tasks\.id$/);
    expect(await db.select("SELECT COUNT(*) AS n FROM projects")).toEqual([{ n: 0 }]);

    const results = await db.executeBatch([
      { query: project[0], bindValues: project[1] },
      task("t1"),
      task("t2"),
      { query: "UPDATE tasks SET status = 'done'" },
    ]);
    expect(results.map((result) => result.rowsAffected)).toEqual([1, 1, 1, 2]);
    expect(await db.select("SELECT id FROM tasks WHERE status = 'done' ORDER BY id")).toEqual([
      { id: "t1" },
      { id: "t2" },
    ]);
    await expect(db.executeBatch([task("t3"), { query: "COMMIT" }])).rejects.toThrow(
      "Database batch statements cannot begin, end or roll back transactions.",
    );
    expect(await db.executeBatch([])).toEqual([]);
    expect(native().callsOf("workspace_db_execute_batch")).toHaveLength(3);
  });

  it("works with a new executor after a reset", async () => {
    const before = await getWorkspaceDbExecutor();
    resetWorkspaceDbExecutor();
    const after = await getWorkspaceDbExecutor();
    expect(after).not.toBe(before);
    expect(await new NoteRepository().list()).toEqual([]);
  });
});
