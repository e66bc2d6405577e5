import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { ProjectRepository } from "../api/projects/project-repository";
import { TaskRepository } from "../api/projects/task-repository";
import { queryKeyPrefixes } from "../api/query-keys";
import { projectTasksQuery, projectWorkspaceQuery } from "./project-task-queries";

// As the window's client keeps reads fresh.
const client = () => new QueryClient({ defaultOptions: { queries: { staleTime: 15_000, retry: false } } });

describe("project task reads", () => {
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
});
