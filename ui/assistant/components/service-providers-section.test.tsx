// @vitest-environment jsdom
import { useState } from "react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { secretSentinel, settingsService, type AssistantSettings } from "../../data";
import { appToastEvent, resetToastMemory } from "../../components/show-toast";
import { useMemorySecrets } from "../../testing/memory-secrets";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { useFrameworkGenerationModels, useOllamaModelNames } from "../../ai";
import { ServiceProvidersSection } from "./service-providers-section";

const openAiKey = "sk-proj-A1b2C3d4E5f6G7h8I9j0";

// The native workspace answers slowly on a loaded machine.
const slow = { timeout: 15000 };

interface Toast {
  title: string;
  body: string;
  tone: string;
}

describe("the Service Providers settings", () => {
  const native = useNativeWorkspace();
  let secrets = new Map<string, string>();
  let toasts: Toast[] = [];
  let settled: () => Promise<void> = async () => undefined;
  const onToast = (event: Event) => toasts.push(...(event as CustomEvent<Toast[]>).detail);
  beforeEach(() => {
    secrets = useMemorySecrets(native());
    toasts = [];
    window.addEventListener(appToastEvent, onToast);
  });
  afterEach(async () => {
    await settled();
    cleanup();
    window.removeEventListener(appToastEvent, onToast);
    resetToastMemory();
  });

  const storedRow = async () => {
    const rows = (await native().raw("workspace_db_select", {
      query: "SELECT value FROM workspace_settings WHERE key = 'assistant-settings'",
      bindValues: [],
    })) as { value: string }[];
    return rows[0] ? JSON.parse(rows[0].value) : null;
  };
  const secret = (provider: string) => secrets.get(`provider-key:${provider}`) ?? null;

  async function renderSection() {
    const initial = await settingsService.getAssistantSettings();
    const drafts: AssistantSettings[] = [];
    function Harness() {
      const [draft, setDraft] = useState(initial);
      drafts.push(draft);
      return <ServiceProvidersSection draft={draft} onDraftChange={setDraft} />;
    }
    const client = new QueryClient();
    render(
      <QueryClientProvider client={client}>
        <Harness />
      </QueryClientProvider>,
    );
    settled = () => waitFor(() => expect(client.isMutating()).toBe(0));
    return { drafts, field: (label: string) => screen.getByLabelText(label) as HTMLInputElement };
  }

  it("saves a key when the field is left: the keyring holds it, the row only the sentinel", async () => {
    const { field } = await renderSection();
    const input = field("ChatGPT / OpenAI");
    expect(input.type).toBe("password");
    expect(input.autocomplete).toBe("off");
    fireEvent.change(input, { target: { value: openAiKey } });
    fireEvent.blur(input);
    await waitFor(() => expect(secret("openai")).toBe(openAiKey), slow);
    const row = await storedRow();
    expect(row.apiKeys.openai).toBe(secretSentinel);
    expect(JSON.stringify(row)).not.toContain(openAiKey);
    expect(screen.getByText("Not checked yet.")).toBeTruthy();
  });

  it("saves the web search key when its field is left, in the keyring only", async () => {
    const { field } = await renderSection();
    const input = field("Tavily");
    expect(input.type).toBe("password");
    fireEvent.change(input, { target: { value: "tvly-FakeSearchKey0123" } });
    fireEvent.blur(input);
    await waitFor(() => expect(secrets.get("search-key:tavily")).toBe("tvly-FakeSearchKey0123"), slow);
    const row = await storedRow();
    expect(row.searchApiKeys.tavily).toBe(secretSentinel);
    expect(JSON.stringify(row)).not.toContain("tvly-FakeSearchKey0123");
  });

  it("saves nothing when a field is left untouched", async () => {
    const { field } = await renderSection();
    fireEvent.focus(field("Gemini"));
    fireEvent.blur(field("Gemini"));
    fireEvent.focus(field("Tavily"));
    fireEvent.blur(field("Tavily"));
    await act(() => new Promise((resolve) => setTimeout(resolve, 200)));
    expect(native().callsOf("secure_store_secret")).toEqual([]);
    expect(native().callsOf("secure_delete_secret")).toEqual([]);
  });

  it.each([
    [{ isValid: false }, "API key invalid", "ChatGPT / OpenAI key could not be validated.", "invalid"],
    [{ isValid: true }, "API key validated", "ChatGPT / OpenAI key is valid.", "valid"],
    [
      "openai validation failed with status: 500 Internal Server Error",
      "Validation unavailable",
      "ChatGPT / OpenAI key could not be verified right now.",
      "unverified",
    ],
  ])("validates live and stores the outcome (%j)", async (answer, title, body, state) => {
    native().override("validate_provider_api_key", () =>
      typeof answer === "string" ? Promise.reject(answer) : answer,
    );
    const { field } = await renderSection();
    fireEvent.change(field("ChatGPT / OpenAI"), { target: { value: openAiKey } });
    fireEvent.click(screen.getByRole("button", { name: "Validate ChatGPT / OpenAI" }));
    await waitFor(() => expect(toasts.map((t) => t.title)).toContain("API key saved"), slow);
    expect(toasts[0]).toMatchObject({ title, body });
    const row = await storedRow();
    expect(row.apiKeyValidation.openai.state).toBe(state);
    expect(secret("openai")).toBe(openAiKey);
    const status = document.querySelector('[data-provider="openai"] [data-key-status]');
    expect(status?.getAttribute("data-key-status")).toBe(state === "unverified" ? "unverified" : state);
    expect(status?.textContent).toMatch(
      state === "valid" ? /^Verified [A-Z][a-z]{2} \d{1,2}, \d{4}, \d{1,2}:\d{2} [AP]M\.$/ : /^Last checked /,
    );
  });

  it("asks for a key before validating an empty field", async () => {
    await renderSection();
    fireEvent.click(screen.getByRole("button", { name: "Validate Claude / Anthropic" }));
    await waitFor(
      () =>
        expect(toasts).toEqual([
          {
            title: "API key required",
            body: "Enter an API key before validation.",
            tone: "info",
            id: expect.any(String),
          },
        ]),
      slow,
    );
    expect(native().callsOf("validate_provider_api_key")).toEqual([]);
  });

  it("reports a key the keyring refused to store and keeps the row's sentinel", async () => {
    await settingsService.updateAssistantSettings({ apiKeys: { openai: openAiKey } });
    const { field } = await renderSection();
    native().override("secure_store_secret", () => Promise.reject("Could not store credentials securely: locked"));
    // The page's own save must fail; the record it was opened on holds the stored key.
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    fireEvent.change(field("ChatGPT / OpenAI"), { target: { value: `${openAiKey}X` } });
    fireEvent.blur(field("ChatGPT / OpenAI"));
    await waitFor(
      () =>
        expect(toasts[0]).toMatchObject({
          title: "Could not save API key",
          body: "Could not store credentials securely: locked",
          tone: "error",
        }),
      slow,
    );
    log.mockRestore();
    expect((await storedRow()).apiKeys.openai).toBe(secretSentinel);
    expect(secret("openai")).toBe(openAiKey);
  });

  it("refreshes the model list of every picker at once", async () => {
    let installed = ["llama3:8b"];
    native().override("list_ollama_models", () => installed.map((name) => ({ name, size: 1, modifiedAt: null })));
    const settings = await settingsService.updateAssistantSettings({ ollamaBaseUrl: "http://127.0.0.1:11434/" });
    function Pickers() {
      const generation = useFrameworkGenerationModels({
        assistantSettings: settings,
        enabled: true,
        marluxAvailable: false,
      });
      const chat = useOllamaModelNames(settings.ollamaBaseUrl);
      return (
        <>
          <p data-testid="generation">{generation.availableModelOptions.map((option) => option.id).join(",")}</p>
          <p data-testid="chat">{(chat.data ?? []).join(",")}</p>
        </>
      );
    }
    const client = new QueryClient();
    render(
      <QueryClientProvider client={client}>
        <ServiceProvidersSection draft={settings} onDraftChange={() => undefined} />
        <Pickers />
      </QueryClientProvider>,
    );
    const shown = () => [screen.getByTestId("generation").textContent, screen.getByTestId("chat").textContent];
    await waitFor(() => expect(shown()).toEqual(["llama3:8b", "llama3:8b"]), slow);
    // Both pickers read one cached answer.
    expect(native().callsOf("list_ollama_models")).toHaveLength(1);

    installed = ["llama3:8b", "qwen3:8b"];
    fireEvent.click(screen.getByRole("button", { name: "Refresh" }));
    await waitFor(() => expect(shown()).toEqual(["llama3:8b,qwen3:8b", "llama3:8b,qwen3:8b"]), slow);
    expect(native().callsOf("list_ollama_models")).toHaveLength(2);
    await waitFor(() => expect(screen.getByRole("button", { name: "Refresh" })).toBeTruthy(), slow);
  });
});
