// The window's inner and outer position in the real window. The app draws its
// own title bar, so a window manager draws no frame and both positions agree;
// to tell them apart the test asks openbox to frame the window (as a user's
// window manager may), then the inner position is the client area's corner and
// the outer one the frame's.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { launchApp } from "./harness.js";
import { findWindow, startWindowManager, waitUntil, windowGeometry } from "./window-tools.js";

// The top-left corner of the frame that holds the client window `id`.
function frameCorner(id) {
  const tree = spawnSync("xwininfo", ["-id", id, "-tree"], { encoding: "utf8" }).stdout;
  const parent = /Parent window id: (0x[0-9a-f]+)/.exec(tree)?.[1];
  const { x, y } = windowGeometry(parent);
  return { x, y };
}

describe("window position", () => {
  let stopWindowManager;
  let app;
  let id;
  before(async () => {
    stopWindowManager = await startWindowManager();
    app = await launchApp();
    id = await findWindow("^Tavorin$");
  });
  after(async () => {
    await app?.close();
    await stopWindowManager?.();
  });

  // The inner position used to answer the outer one, frame included.
  it("answers the client area's corner as the inner position and the frame's as the outer", async () => {
    const unframed = windowGeometry(id);
    const set = spawnSync("xprop", [
      "-id",
      id,
      "-f",
      "_MOTIF_WM_HINTS",
      "32c",
      "-set",
      "_MOTIF_WM_HINTS",
      "2, 0, 1, 0, 0",
    ]);
    assert.equal(set.status, 0);
    const client = await waitUntil(() => {
      const now = windowGeometry(id);
      return now.y !== unframed.y ? now : null;
    });
    const inner = await waitUntil(async () => {
      const answer = await app.invoke("plugin:window|inner_position");
      return answer.value.y === client.y ? answer : null;
    }).catch(async () => app.invoke("plugin:window|inner_position"));
    assert.deepEqual(inner, { ok: true, value: { x: client.x, y: client.y } });
    assert.deepEqual(await app.invoke("plugin:window|outer_position"), { ok: true, value: frameCorner(id) });
  });
});
