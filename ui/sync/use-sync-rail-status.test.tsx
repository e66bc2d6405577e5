// @vitest-environment jsdom
// The live status: nothing is read until the sign-in state has loaded with a
// signed-in user; then the stored facts decide, and a sync action's event
// makes it read them again at once.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ScriptedBridge } from "../testing/scripted-bridge";
import { notifySyncRailStatus } from "./sync-overview";
import { useSyncRailStatus, type SyncRailInputs } from "./use-sync-rail-status";

function bridge(facts: { conflicts: number }) {
  return new ScriptedBridge()
    .on("workspace_db_select", ({ query }) => {
      const text = String(query);
      if (text.includes("WHERE key IN"))
        return [
          { key: "sync.workspace_id", value: "ws-1" },
          { key: "sync.device_id", value: "dev-1" },
        ];
      if (text.includes("sync_sessions")) return [{ status: "success" }];
      return Array.from({ length: facts.conflicts }, (_, index) => ({ id: `c${index}` }));
    })
    .install();
}

function render(initial: SyncRailInputs) {
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>{children}</QueryClientProvider>
  );
  return renderHook((inputs: SyncRailInputs) => useSyncRailStatus(inputs), { wrapper, initialProps: initial });
}

describe("useSyncRailStatus", () => {
  afterEach(() => {
    cleanup();
    delete (window as { __TAVORIN_IPC__?: unknown }).__TAVORIN_IPC__;
  });

  it("waits for the sign-in state, then follows the stored facts and their change events", async () => {
    const facts = { conflicts: 0 };
    const scripted = bridge(facts);
    const hook = render({ signedIn: true, loading: true });
    expect(hook.result.current).toBe("idle");
    expect(scripted.calls).toEqual([]);
    hook.rerender({ signedIn: true, loading: false });
    await waitFor(() => expect(hook.result.current).toBe("synced"));
    facts.conflicts = 1;
    act(() => notifySyncRailStatus());
    await waitFor(() => expect(hook.result.current).toBe("error"));
    hook.rerender({ signedIn: true, loading: false, forceSyncLoading: true });
    expect(hook.result.current).toBe("syncing");
    hook.rerender({ signedIn: true, loading: false, offline: true });
    expect(hook.result.current).toBe("error");
    hook.rerender({ signedIn: false });
    expect(hook.result.current).toBe("idle");
  });
});
