import { describe, expect, it } from "vitest";
import { momentumKeyPrefixes, queryKeyPrefixes, queryKeys } from "./query-keys";

describe("the query-key factory", () => {
  it.each([
    [queryKeys.projects, ["projects"]],
    [queryKeys.project("p1"), ["projects", "p1"]],
    [queryKeys.projectWorkspace("p1"), ["projects", "p1", "workspace"]],
    [queryKeys.notes(null), ["notes", "all"]],
    [queryKeys.notes("p1"), ["notes", "p1"]],
    [queryKeys.tasks(undefined), ["tasks", "all"]],
    [queryKeys.knowledgeSearch("p1", "plan"), ["knowledge-search", "p1", "plan"]],
    [queryKeys.meetingNoteTranscript("p1", "m1"), ["meeting-note-transcript", "p1", "m1"]],
    [queryKeys.progressionProfile("user", "u"), ["progression-profile", "user", "u"]],
    [queryKeys.reportDeliveries("p1"), ["report-deliveries", "p1", "all"]],
    [queryKeys.vectorDatabaseSettings, ["vector-database-settings"]],
    [momentumKeyPrefixes, [["progression-profile"], ["reward-vault"], ["report-inbox"]]],
  ])("keeps the key %j", (key, expected) => {
    expect(key).toEqual(expected);
  });

  it("starts every key with the prefix of its name, so refreshing the prefix reaches it", () => {
    for (const [name, prefix] of Object.entries(queryKeyPrefixes)) {
      const entry: unknown = (queryKeys as Record<string, unknown>)[name];
      const key = typeof entry === "function" ? (entry as (...args: string[]) => readonly unknown[])("a", "b") : entry;
      expect((key as readonly unknown[])[0], name).toBe(prefix[0]);
    }
  });
});
