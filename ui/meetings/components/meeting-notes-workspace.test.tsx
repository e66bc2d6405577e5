// @vitest-environment jsdom
// The meeting-notes page over the real native core: the model choice with a
// checked OpenAI key, Identify speakers and its access dialog, and the CPU or
// GPU choice for local models.
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { SettingsService } from "../../data";
import { resetAppStore } from "../../stores/app-store";
import { installMediaQueries, renderShell } from "../../shell/testing/render-shell";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { runtimeStorageKey } from "../services/model-downloads";

const workspace = useNativeWorkspace();
const slow = { timeout: 20000 };

beforeEach(async () => {
  resetAppStore();
  installMediaQueries();
  window.localStorage.clear();
  const bridge = workspace();
  await bridge.raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  const now = new Date().toISOString();
  await bridge.raw("workspace_db_execute", {
    query:
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
    bindValues: [now],
  });
  await bridge.raw("workspace_db_execute", {
    query:
      "INSERT INTO meeting_note_sessions (id, project_id, title, created_at, updated_at) VALUES ('meeting-1', 'p1', 'Standup', $1, $1)",
    bindValues: [now],
  });
});
afterEach(() => cleanup());

const pickerLabel = () => screen.getByRole("button", { name: /^Transcription Model/ }).textContent;

async function choose(label: string) {
  fireEvent.click(screen.getByRole("button", { name: /^Transcription Model/ }));
  fireEvent.click(await screen.findByRole("option", { name: label }, slow));
}

describe("the meeting-notes page", { timeout: 60000 }, () => {
  it("offers OpenAI models with a checked key, and turns Identify speakers off for a local model", async () => {
    await new SettingsService().updateAssistantSettings({
      apiKeys: { openai: "sk-proj-abcdefghijklmnopqrstuvwx" },
      apiKeyValidation: { openai: { state: "valid" } },
    });
    const shell = await renderShell("/projects/p1/knowledge/meeting-notes/meeting-1");
    expect(await screen.findByDisplayValue("Standup", undefined, slow)).toBeTruthy();
    // The key's state has loaded once speaker labels are on offer.
    expect(await screen.findByText("Speaker labels come from the cloud transcription.", undefined, slow)).toBeTruthy();
    expect(pickerLabel()).toBe("OpenAI GPT-4o Transcribe");
    expect(
      screen.getByText("Estimated cloud transcription cost: ~$0.006/min audio (OpenAI list pricing)."),
    ).toBeTruthy();

    const speakers = screen.getByRole("switch", { name: "Identify speakers" }) as HTMLInputElement;
    fireEvent.click(speakers);
    expect(speakers.checked).toBe(true);
    await choose("OpenAI GPT-4o Transcribe Mini");
    expect(
      await screen.findByText(
        "Estimated cloud transcription cost: ~$0.003/min audio (OpenAI list pricing).",
        undefined,
        slow,
      ),
    ).toBeTruthy();
    expect(speakers.checked).toBe(true);
    await choose("OpenAI Whisper Medium — ~1.5 GB");
    await waitFor(() => expect(speakers.checked).toBe(false), slow);
    expect(
      await screen.findByText("Download required (~1.5 GB) before this model can transcribe.", undefined, slow),
    ).toBeTruthy();

    fireEvent.click(speakers);
    expect(await screen.findByText("Speaker identification requires access", undefined, slow)).toBeTruthy();
    expect(speakers.checked).toBe(false);
    expect(screen.getByRole("button", { name: "Add Tavorin Tolvan" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Add OpenAI key" }));
    await waitFor(() => expect(shell.pathname()).toBe("/settings"), slow);
    expect(shell.router.state.location.search).toEqual({ category: "ai-provider" });
  });

  it("keeps the Tolvan tiers disabled while signed out, and stores the CPU choice at once", async () => {
    await renderShell("/projects/p1/knowledge/meeting-notes/meeting-1");
    await waitFor(() => expect(pickerLabel()).toBe("OpenAI Whisper Large V3 — ~3.0 GB"), slow);
    fireEvent.click(screen.getByRole("button", { name: /^Transcription Model/ }));
    for (const name of [
      "Tavorin Tolvan Lite",
      "Tavorin Tolvan Standard",
      "Tavorin Tolvan Advanced",
      "OpenAI GPT-4o Transcribe",
    ])
      expect(screen.getByRole("option", { name }).getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(screen.getByRole("option", { name: "OpenAI Whisper Large V3 — ~3.0 GB" }));

    const runtime = await screen.findByRole("button", { name: "Local transcription options" });
    await waitFor(() => expect(runtime.textContent).toMatch(/^GPU/), slow);
    fireEvent.click(runtime);
    const cpu = await screen.findByRole("radio", { name: /^CPU/ });
    await act(async () => fireEvent.click(cpu));
    expect(JSON.parse(window.localStorage.getItem(runtimeStorageKey) ?? "null")).toEqual({ useGpu: false });
    expect(runtime.textContent).toBe("CPU");
  });
});
