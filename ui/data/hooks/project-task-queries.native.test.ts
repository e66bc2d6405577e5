import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { NoteRepository } from "../api/knowledge/note-repository";
import { ProjectRepository } from "../api/projects/project-repository";
import { TaskRepository } from "../api/projects/task-repository";
import { queryKeyPrefixes, queryKeys } from "../api/query-keys";
import { projectNotesQuery } from "./knowledge-reads";
import { projectTasksQuery, projectWorkspaceQuery } from "./project-task-queries";

// As the window's client keeps reads fresh.
const client = () => new QueryClient({ defaultOptions: { queries: { staleTime: 15_000, retry: false } } });

describe("project task and note reads", () => {
  useNativeWorkspace();
  afterEach(() => vi.restoreAllMocks());

  it("read a project's tasks once for the board and the workspace, and both follow a task write", async () => {
    const tasks = new TaskRepository();
    const { id: projectId } = await new ProjectRepository().create({ name: "P" });
    await tasks.create({ projectId, title: "First" });
    const reads = vi.spyOn(TaskRepository.prototype, "listByProject");
    const queryClient = client();

    const [board, workspace] = await Promise.all([
      queryClient.fetchQuery(projectTasksQuery(projectId)),
      queryClient.fetchQuery(projectWorkspaceQuery(queryClient, projectId)),
    ]);
    expect(reads).toHaveBeenCalledTimes(1);
    expect(board.map((task) => task.title)).toEqual(["First"]);
    expect(workspace?.tasks).toBe(board);

    // A later workspace read (a note changed) takes the fresh cached list.
    await queryClient.invalidateQueries({ queryKey: projectWorkspaceQuery(queryClient, projectId).queryKey });
    await queryClient.fetchQuery(projectWorkspaceQuery(queryClient, projectId));
    expect(reads).toHaveBeenCalledTimes(1);

    // A task write refreshes the tasks key and the project reads, as the task mutations do.
    await tasks.create({ projectId, title: "Second" });
    await Promise.all(
      [queryKeyPrefixes.tasks, queryKeyPrefixes.projects].map((queryKey) =>
        queryClient.invalidateQueries({ queryKey }),
      ),
    );
    const [again, refreshed] = await Promise.all([
      queryClient.fetchQuery(projectTasksQuery(projectId)),
      queryClient.fetchQuery(projectWorkspaceQuery(queryClient, projectId)),
    ]);
    expect(reads).toHaveBeenCalledTimes(2);
    expect(again.map((task) => task.title).sort()).toEqual(["First", "Second"]);
    expect(refreshed?.tasks.map((task) => task.title).sort()).toEqual(["First", "Second"]);
  });

  it("read a project's notes once for the knowledge base and the workspace, and both follow a note write", async () => {
    const notes = new NoteRepository();
    const { id: projectId } = await new ProjectRepository().create({ name: "P" });
    await notes.create({ projectId, title: "First", content: "" });
    const reads = vi.spyOn(NoteRepository.prototype, "list");
    const queryClient = client();

    const [knowledge, workspace] = await Promise.all([
      queryClient.fetchQuery(projectNotesQuery(projectId)),
      queryClient.fetchQuery(projectWorkspaceQuery(queryClient, projectId)),
    ]);
    expect(reads).toHaveBeenCalledTimes(1);
    expect(workspace?.notes).toBe(knowledge);

    // A note write refreshes the notes key and the workspace, as the knowledge base's changes do.
    await notes.create({ projectId, title: "Second", content: "" });
    await Promise.all(
      [queryKeys.notes(projectId), queryKeys.projectWorkspace(projectId)].map((queryKey) =>
        queryClient.invalidateQueries({ queryKey }),
      ),
    );
    const refreshed = await queryClient.fetchQuery(projectWorkspaceQuery(queryClient, projectId));
    expect(reads).toHaveBeenCalledTimes(2);
    expect(refreshed?.notes.map((note) => note.title).sort()).toEqual(["First", "Second"]);
    expect(queryClient.getQueryData(projectNotesQuery(projectId).queryKey)).toEqual(refreshed?.notes);
  });
});
