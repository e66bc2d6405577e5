// @vitest-environment jsdom
// The panel's own behaviour over a scripted bridge: the notices and tooltips
// that say what is missing, one action at a time, and a passphrase that lives
// only as long as the panel.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render as renderInto, screen } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ScriptedBridge } from "../testing/scripted-bridge";
import { SyncPanel, type SyncSummary } from "./sync-panel";

const summary: SyncSummary = {
  syncEnabled: true,
  lastSyncLabel: "Never",
  deviceCount: 1,
  conflictsLabel: "",
  health: "ok",
};

function bridgeWith(registered: boolean) {
  let release: (value: unknown) => void = () => {};
  const bridge = new ScriptedBridge()
    .on("velomar_usage_get", () => ({ usage: { syncEnabled: true, storage: { usedBytes: 1536, limitBytes: 2048 } } }))
    .on("sync_manifest", () => ({ entries: [] }))
    .on("workspace_db_select", ({ query }) => {
      if (String(query).includes("WHERE key IN") && registered)
        return [
          { key: "sync.workspace_id", value: "ws-1" },
          { key: "sync.device_id", value: "dev-1" },
        ];
      return [];
    })
    .on("workspace_db_execute", () => ({ rowsAffected: 1, lastInsertRowid: 0 }))
    .on(
      "sync_register_device",
      () =>
        new Promise((resolve) => {
          release = resolve;
        }),
    );
  return { bridge: bridge.install(), release: (value: unknown) => release(value) };
}

const render = (element: ReactElement) =>
  renderInto(<QueryClientProvider client={new QueryClient()}>{element}</QueryClientProvider>);
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;

describe("SyncPanel", () => {
  afterEach(() => {
    cleanup();
    delete (window as { __TAVORIN_IPC__?: unknown }).__TAVORIN_IPC__;
  });

  describe("on a registered device", () => {
    beforeEach(() => bridgeWith(true));

    it("asks for the passphrase before a transfer and forgets it when closed", async () => {
      const view = render(<SyncPanel signedIn offline={false} summary={summary} />);
      expect(await screen.findByText("1.5 KB of 2.0 KB (75%)")).toBeTruthy();
      expect(button("Upload snapshot").disabled).toBe(true);
      expect(button("Upload snapshot").title).toBe("Enter your Sync passphrase first.");
      expect(screen.getByText(/Enter a Sync passphrase before uploading/)).toBeTruthy();
      const field = screen.getByLabelText("Sync passphrase") as HTMLInputElement;
      fireEvent.change(field, { target: { value: "secret words" } });
      expect(button("Upload snapshot").disabled).toBe(false);
      expect(button("Download latest").disabled).toBe(false);
      view.unmount();
      render(<SyncPanel signedIn offline={false} summary={summary} />);
      expect((screen.getByLabelText("Sync passphrase") as HTMLInputElement).value).toBe("");
    });
  });

  it("disables every action while one runs", async () => {
    const { release } = bridgeWith(false);
    render(<SyncPanel signedIn offline={false} summary={summary} />);
    expect(await screen.findByText(/Register this device first/)).toBeTruthy();
    expect(button("Upload snapshot").title).toBe("Register this device before uploading snapshots.");
    await act(async () => {
      fireEvent.click(button("Register device"));
    });
    for (const name of ["Register device", "Upload snapshot", "Download latest", "Refresh usage"])
      expect(button(name).disabled).toBe(true);
    await act(async () => release({ deviceId: "dev-1", workspace: { id: "ws-1" } }));
    expect(await screen.findByText("This device is registered for Sync.")).toBeTruthy();
    expect(button("Register device").disabled).toBe(false);
  });

  it.each([
    [false, false, "Sign in before using Sync."],
    [true, true, "Reconnect before changing Sync state."],
  ])("signed in %s, offline %s: %s", async (signedIn, offline, reason) => {
    bridgeWith(true);
    render(<SyncPanel signedIn={signedIn} offline={offline} summary={summary} />);
    expect(await screen.findByText(reason)).toBeTruthy();
    expect(button("Register device").title).toBe(reason);
    expect((screen.getByLabelText("Sync passphrase") as HTMLInputElement).disabled).toBe(true);
  });
});
