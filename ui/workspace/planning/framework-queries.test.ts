import {
  MutationObserver,
  QueryClient,
  QueryObserver,
  type QueryKey,
  type UseQueryOptions,
} from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";
import type { ScqaEntry } from "../../data";
import type { FrameworkService } from "./framework-service";
import type { ScqaService } from "./scqa-service";
import type { ProjectFramework } from "./planning-types";
import {
  createFrameworkMutation,
  deleteFrameworkMutation,
  projectFrameworkQuery,
  projectFrameworksQuery,
  saveScqaEntryMutation,
  saveSectionMutation,
  scqaEntriesQuery,
  scqaEntryQuery,
  scqaSnapshotKey,
} from "./framework-queries";

const keys = {
  instances: ["framework-instances", "p1"],
  instance: ["framework-instance", "p1", "f1"],
  otherInstance: ["framework-instance", "p1", "f2"],
  snapshot: ["scqa-entries", "p1", "snapshot"],
  profile: ["progression-profile", "project", "p1"],
  vault: ["reward-vault", "u"],
  inbox: ["report-inbox", "u"],
  otherProject: ["framework-instances", "p2"],
  entry: ["scqa-entry", "f1"],
};

function seeded() {
  const client = new QueryClient();
  for (const key of Object.values(keys)) client.setQueryData(key, []);
  const invalidated = () =>
    Object.entries(keys)
      .filter(([, key]) => client.getQueryState(key as QueryKey)?.isInvalidated)
      .map(([name]) => name);
  return { client, invalidated };
}

describe("framework queries", () => {
  it("stays disabled without its project or framework", async () => {
    const client = new QueryClient();
    const service = { listProjectFrameworks: vi.fn(), getProjectFramework: vi.fn() } as unknown as FrameworkService;
    const scqa = { ensureFrameworkEntry: vi.fn(), listProjectEntries: vi.fn() } as unknown as ScqaService;
    const disabled = [
      projectFrameworksQuery(service, undefined),
      projectFrameworkQuery(service, "p1", null),
      scqaEntryQuery(scqa, null, "f1"),
      scqaEntriesQuery(scqa, ""),
    ] as unknown as UseQueryOptions[];
    for (const options of disabled) {
      const observer = new QueryObserver(client, options);
      const unsubscribe = observer.subscribe(() => undefined);
      expect(observer.getCurrentResult().fetchStatus).toBe("idle");
      unsubscribe();
    }
    expect(projectFrameworkQuery(service, "p1", "f1").queryKey).toEqual(["framework-instance", "p1", "f1"]);
    expect(scqaSnapshotKey("p1")).toEqual(["scqa-entries", "p1", "snapshot"]);
  });
});

describe("framework writes", () => {
  const created = { instance: { id: "f2" } } as ProjectFramework;
  const service = {
    updateSection: async () => ({}),
    createProjectFramework: vi.fn(async () => created),
    deleteInstance: async () => undefined,
  } as unknown as FrameworkService;

  it.each([
    [
      "saving a section",
      () => saveSectionMutation,
      { sectionId: "s", content: "x" },
      ["instances", "instance", "profile", "vault", "inbox"],
    ],
    [
      "creating a framework",
      () => createFrameworkMutation,
      { templateId: "template-swot", title: "" },
      ["instances", "otherInstance", "snapshot", "profile", "vault", "inbox"],
    ],
    [
      "deleting a framework",
      () => deleteFrameworkMutation,
      "f1",
      ["instances", "snapshot", "profile", "vault", "inbox"],
    ],
  ] as const)(
    "refreshes the project's framework reads and the momentum reads after %s",
    async (_, pick, variables, expected) => {
      const { client, invalidated } = seeded();
      const factory = pick() as (...args: unknown[]) => ReturnType<typeof saveSectionMutation>;
      await new MutationObserver(client, factory(client, service, "p1", "f1")).mutate(variables as never);
      expect(invalidated()).toEqual(expected);
    },
  );

  it("passes the project to a creation", async () => {
    const client = new QueryClient();
    await new MutationObserver(client, createFrameworkMutation(client, service, "p1")).mutate({
      templateId: "template-opord",
      title: "Q3",
    });
    expect(service.createProjectFramework).toHaveBeenCalledWith({
      projectId: "p1",
      templateId: "template-opord",
      title: "Q3",
    });
  });

  it("puts a saved SCQA entry into the cache without refetching anything", async () => {
    const { client, invalidated } = seeded();
    const before = { id: "e1", context: "old" } as ScqaEntry;
    const after = { id: "e1", context: "new" } as ScqaEntry;
    const other = { id: "e2", context: "other" } as ScqaEntry;
    client.setQueryData(keys.snapshot, [other, before]);
    const scqa = { updateEntry: async () => after } as unknown as ScqaService;
    await new MutationObserver(client, saveScqaEntryMutation(client, scqa, "p1", "f1")).mutate({
      entryId: "e1",
      input: { context: "new" },
    });
    expect(client.getQueryData(keys.entry)).toEqual(after);
    expect(client.getQueryData(keys.snapshot)).toEqual([other, after]);
    expect(invalidated()).toEqual([]);
  });
});
