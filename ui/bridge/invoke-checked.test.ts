import { afterEach, describe, expect, it } from "vitest";
import { z } from "./schemas";
import { invokeChecked } from "./invoke-checked";
import { IpcError } from "./ipc";

// The shell answers with whatever the handler gives, or rejects with the
// sentence as a plain string.
function answerWith(handler: () => unknown) {
  (globalThis as { window?: unknown }).window = {
    __TAVORIN_IPC__: { invoke: async () => handler(), listen: () => () => {}, channel: () => "__CHANNEL__:1" },
  };
}

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

const rows = z.array(z.record(z.string(), z.union([z.string(), z.number(), z.null()])));

describe("invokeChecked", () => {
  it("resolves with the answer when it has the schema's shape", async () => {
    answerWith(() => [{ id: "p1", count: 2, note: null }]);
    expect(await invokeChecked("workspace_db_select", {}, rows)).toEqual([{ id: "p1", count: 2, note: null }]);
  });

  it.each([
    [
      "a row value that is no scalar",
      [{ id: { nested: true } }],
      "workspace_db_select",
      rows,
      "The answer of workspace_db_select has an unexpected shape at 0.id: Invalid input.",
    ],
    [
      "a missing answer",
      undefined,
      "workspace_db_execute",
      z.object({ rowsAffected: z.number() }),
      "The answer of workspace_db_execute has an unexpected shape: Invalid input: expected object, received undefined.",
    ],
    [
      "a secret that is no text",
      42,
      "secure_read_secret",
      z.nullable(z.string()),
      "The answer of secure_read_secret has an unexpected shape: Invalid input: expected string, received number.",
    ],
  ])("rejects %s with a sentence naming the command", async (_case, answer, command, schema, sentence) => {
    answerWith(() => answer);
    const failure = invokeChecked(command, {}, schema as z.ZodMiniType);
    await expect(failure).rejects.toBeInstanceOf(IpcError);
    await expect(failure).rejects.toThrow(sentence);
  });

  it("returns what a quick test accepts as it came, and checks the rest against the schema", async () => {
    const onlyRowLists = (answer: unknown): answer is z.output<typeof rows> =>
      Array.isArray(answer) && answer.every((row) => typeof row.id === "string");
    const answer = [{ id: "p1" }];
    answerWith(() => answer);
    expect(await invokeChecked("workspace_db_select", {}, rows, onlyRowLists)).toBe(answer);
    answerWith(() => [{ id: ["p1"] }]);
    await expect(invokeChecked("workspace_db_select", {}, rows, onlyRowLists)).rejects.toThrow(
      "The answer of workspace_db_select has an unexpected shape at 0.id: Invalid input.",
    );
  });

  it("rejects with the native sentence unchanged when the command fails", async () => {
    answerWith(() => Promise.reject("Could not execute database statement: no such table: x"));
    await expect(invokeChecked("workspace_db_select", {}, rows)).rejects.toThrow(
      /^Could not execute database statement: no such table: x$/,
    );
  });
});
