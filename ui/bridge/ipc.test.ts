import { afterEach, describe, expect, it } from "vitest";
import { afterNextReply, invoke } from "./ipc";

// A shell whose replies are given by the test, one call at a time.
function heldShell() {
  const answers: ((value: unknown) => void)[] = [];
  (globalThis as { window?: unknown }).window = {
    __TAVORIN_IPC__: {
      invoke: () => new Promise((resolve) => answers.push(resolve)),
      listen: () => () => {},
      channel: () => "__CHANNEL__:1",
    },
  };
  return answers;
}

const turn = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  delete (globalThis as { window?: unknown }).window;
});

describe("afterNextReply", () => {
  it("wakes only once the next reply's caller has made its next call", async () => {
    const answers = heldShell();
    const order: string[] = [];
    const search = (async () => {
      await invoke("workspace_db_select", { query: "settings" });
      order.push("second call");
      await invoke("workspace_db_select", { query: "nearest" });
    })();
    const woken = afterNextReply(10000).then(() => order.push("woken"));
    await turn();
    expect(order).toEqual([]);
    answers[0]!(null);
    await woken;
    expect(order).toEqual(["second call", "woken"]);
    expect(answers).toHaveLength(2);
    answers[1]!(null);
    await search;
  });

  it("wakes after its limit when no reply comes", async () => {
    heldShell();
    const woken = afterNextReply(5);
    void invoke("workspace_db_select", {});
    await expect(woken).resolves.toBeUndefined();
  });
});
