// @vitest-environment jsdom
import { useState } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { normalizeAssistantSettings, settingsService, type AssistantSettings } from "../../data";
import { appToastEvent, resetToastMemory } from "../../components/show-toast";
import { useMemorySecrets } from "../../testing/memory-secrets";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { ModelSelectionSection } from "./model-selection-section";

// The native workspace answers slowly on a loaded machine.
const slow = { timeout: 15000 };

interface Toast {
  title: string;
  body: string;
  tone: string;
}
const body = "A1b2C3d4E5f6G7h8";

describe("the AI Model Selection settings", () => {
  const native = useNativeWorkspace();
  let toasts: Toast[] = [];
  let client: QueryClient;
  const onToast = (event: Event) => toasts.push(...(event as CustomEvent<Toast[]>).detail);
  beforeEach(() => {
    toasts = [];
    useMemorySecrets(native());
    window.addEventListener(appToastEvent, onToast);
    native().override("list_ollama_models", () => [
      { name: "qwen3:14b", size: 1, modifiedAt: null },
      { name: "llama3:8b", size: 1, modifiedAt: null },
      { name: "qwen3:8b", size: 1, modifiedAt: null },
    ]);
  });
  afterEach(async () => {
    await waitFor(() => expect(client.isMutating()).toBe(0), slow);
    cleanup();
    window.removeEventListener(appToastEvent, onToast);
    resetToastMemory();
  });

  function renderSection(stored: Record<string, unknown> = {}) {
    const drafts: AssistantSettings[] = [];
    const initial = normalizeAssistantSettings({
      selectedChatModelProvider: "ollama",
      selectedChatModelId: "llama3:8b",
      selectedOllamaModel: "llama3:8b",
      ...stored,
    });
    function Harness() {
      const [draft, setDraft] = useState(initial);
      drafts.push(draft);
      return <ModelSelectionSection draft={draft} onDraftChange={setDraft} />;
    }
    client = new QueryClient();
    render(
      <QueryClientProvider client={client}>
        <Harness />
      </QueryClientProvider>,
    );
    return { drafts, last: () => drafts.at(-1)! };
  }

  const chatOptions = () =>
    within(screen.getByLabelText("Default chat model"))
      .getAllByRole("option")
      .map((o) => o.textContent);

  it("lists the server's models and leaves none once Local Models are all disabled", async () => {
    const { last } = renderSection();
    await waitFor(
      () =>
        expect(chatOptions()).toEqual(["Select a model", "Local - llama3:8b", "Local - qwen3:8b", "Local - qwen3:14b"]),
      slow,
    );
    // The background choice is filled in by the section once the list is known, a render later.
    await waitFor(() => expect(last().selectedBackgroundAgentModel).toBe("llama3:8b"), slow);

    fireEvent.click(screen.getByRole("button", { name: /Local Models/ }));
    fireEvent.click(screen.getByRole("switch", { name: "qwen3:8b" }));
    expect(last().enabledOllamaModels).toEqual(["llama3:8b", "qwen3:14b"]);
    const local = screen.getByRole("switch", { name: "qwen3:8b" }).closest("section")!;
    fireEvent.click(within(local).getByRole("button", { name: "Disable all" }));
    expect(last()).toMatchObject({ enabledOllamaModels: [], selectedOllamaModel: "" });
    // Only the current selections stay listed, so the page never shows a choice it cannot name.
    await waitFor(() => expect(chatOptions()).toEqual(["Select a model", "Local - llama3:8b"]), slow);
    fireEvent.change(screen.getByLabelText("Default chat model"), { target: { value: "" } });
    expect(last()).toMatchObject({ selectedChatModelProvider: "none", selectedChatModelId: "" });
  });

  it("opens a cloud card only for a verified key and stores its switches", async () => {
    const { last } = renderSection({
      apiKeys: { openai: `sk-${body}`, anthropic: "bad", gemini: `AIza${body}${body}` },
      apiKeyValidation: { openai: { state: "valid" } },
    });
    fireEvent.click(screen.getByRole("button", { name: /Cloud Models/ }));
    const card = (provider: string) => document.querySelector(`[data-cloud-card="${provider}"]`) as HTMLElement;
    expect(card("anthropic").textContent).toContain(
      "Anthropic API key is invalid. Update it in Service Providers to unlock these models.",
    );
    expect(card("gemini").textContent).toContain(
      "Use Check API Keys in Service Providers to verify the Google key before opening this card.",
    );
    expect(card("perplexity").textContent).toContain(
      "Add a valid Perplexity API key in Service Providers to unlock these models.",
    );
    expect(card("openai").textContent).toContain("API key verified. Cloud model controls are available.");
    fireEvent.click(within(card("openai")).getByRole("switch", { name: "GPT 5.4 Pro" }));
    expect(last().enabledOpenAiCloudModels).toEqual(["gpt-5.4-nano", "gpt-5.4-mini", "gpt-5.4"]);
    fireEvent.click(within(card("openai")).getByRole("button", { name: "Disable all" }));
    expect(last().enabledOpenAiCloudModels).toEqual([]);
    fireEvent.click(within(card("openai")).getByRole("button", { name: "Enable all" }));
    expect("enabledOpenAiCloudModels" in last() && last().enabledOpenAiCloudModels !== undefined).toBe(false);
  });

  it.each([
    ["50", 400],
    ["abc", 400],
    ["20000", 10000],
    ["1234.6", 1235],
  ])("clamps a typed RAG timeout of %j to %i", (typed, stored) => {
    const { last } = renderSection();
    fireEvent.change(screen.getByLabelText("RAG timeout (ms)"), { target: { value: typed } });
    expect(last().assistantAdvancedRagTimeoutMs).toBe(stored);
  });

  it("saves the parallelism and restarts Ollama with it", async () => {
    native().override("restart_ollama_service", () => ({ success: true, message: "Ollama serve started." }));
    renderSection({ ollamaPreferredComputeBackends: ["vulkan"] });
    fireEvent.change(screen.getByLabelText("Ollama parallel agents"), { target: { value: "7" } });
    fireEvent.click(screen.getByRole("button", { name: "Restart Ollama" }));
    await waitFor(() => expect(toasts.map((t) => t.title)).toEqual(["Restarting Ollama", "Ollama restarted"]), slow);
    expect(toasts[1]!.body).toBe("Ollama serve started.");
    expect(
      native()
        .callsOf("restart_ollama_service")
        .map((c) => c.args),
    ).toEqual([{ parallel: 7, computeBackends: ["vulkan"] }]);
    expect((await settingsService.getAssistantSettings()).assistantAdvancedOllamaNumParallel).toBe(7);
    await waitFor(() => expect(native().callsOf("list_ollama_models").length).toBe(2), slow);
  });

  it("reports a restart that did not bring the server back", async () => {
    native().override("restart_ollama_service", () => ({
      success: false,
      message: "Ollama was started but is not answering yet.",
    }));
    renderSection();
    fireEvent.click(screen.getByRole("button", { name: "Restart Ollama" }));
    await waitFor(
      () =>
        expect(toasts.at(-1)).toMatchObject({
          title: "Ollama restart failed",
          body: "Ollama was started but is not answering yet.",
          tone: "error",
        }),
      slow,
    );
    expect(native().callsOf("restart_ollama_service")[0]!.args).toEqual({ parallel: 4, computeBackends: null });
    expect(screen.getByRole("button", { name: "Restart Ollama" })).toBeTruthy();
  });
});
