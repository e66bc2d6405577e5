import { QueryClient } from "@tanstack/react-query";
import { afterEach, describe, expect, it, vi } from "vitest";
import { reportAction, setActionRecorder } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { ProgressionRepository } from "../api/progression-repository";
import { registerProgressionLater } from "./register-progression-later";

const heldNote = {
  action: "note_created",
  entityId: "held-note",
  occurredAt: new Date().toISOString(),
  metadata: { contentLength: 120, normalizedContent: "a note written before the service loaded" },
};

describe("progression registered once the first page is shown", () => {
  useNativeWorkspace();
  afterEach(() => setActionRecorder(null));

  it("records an action reported before then once the service is in", async () => {
    let shown!: () => void;
    const ready = new Promise<void>((resolve) => (shown = resolve));
    const registered = registerProgressionLater(new QueryClient(), ready);
    reportAction(heldNote);
    shown();
    await registered;
    const repository = new ProgressionRepository();
    await vi.waitFor(
      async () => {
        const events = await repository.listEvents("user", "workspace-user");
        expect(events.map((event) => event.entityId)).toContain("held-note");
      },
      { timeout: 10_000 },
    );
  });
});
