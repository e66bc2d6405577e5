// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { modelOption, type ModelOption } from "../../ai";
import { normalizeAssistantSettings, type AssistantSettingsPatch } from "../../data";
import { ComposerControls } from "./composer-controls";

const local = (id: string) => modelOption("ollama", id);

function renderControls(
  options: ModelOption[],
  chat: ModelOption | null = options[0] ?? null,
  stored: Record<string, unknown> = {},
) {
  const patches: AssistantSettingsPatch[] = [];
  const settings = normalizeAssistantSettings({ temperatureEnabled: true, topPEnabled: false, ...stored });
  render(
    <ComposerControls settings={settings} options={options} chat={chat} onChange={(patch) => patches.push(patch)} />,
  );
  return patches;
}

const groupsOf = () =>
  [...screen.getByLabelText("Model").querySelectorAll("optgroup")].map((group) => [
    group.label,
    ...[...group.querySelectorAll("option")].map((option) => option.textContent),
  ]);

describe("the composer's model and response controls", () => {
  afterEach(cleanup);

  it("groups up to five models by provider and more into cloud and local cards", () => {
    renderControls([local("a:1b"), modelOption("openai", "gpt-5.4")]);
    expect(groupsOf().map((group) => group[0])).toEqual([
      local("a:1b").providerLabel,
      modelOption("openai", "gpt-5.4").providerLabel,
    ]);
    cleanup();
    renderControls(["a", "b", "c", "d", "e", "f"].map((name) => local(`${name}:1b`)));
    expect(groupsOf()).toEqual([
      ["Cloud Models", "No enabled cloud models available."],
      ["Local Models", "a:1b", "b:1b", "c:1b", "d:1b", "e:1b", "f:1b"].map((label, index) =>
        index === 0 ? label : local(label).label,
      ),
    ]);
    cleanup();
    renderControls([], null);
    expect(within(screen.getByLabelText("Model")).getByRole("option").textContent).toBe("No enabled models available.");
  });

  it("saves each choice at once, a local model also as the Ollama model", () => {
    const cloud = modelOption("anthropic", "claude-sonnet-4-5");
    const patches = renderControls([local("a:1b"), cloud], local("a:1b"));
    fireEvent.change(screen.getByLabelText("Model"), { target: { value: cloud.value } });
    fireEvent.change(screen.getByLabelText("Model"), { target: { value: local("a:1b").value } });
    fireEvent.change(screen.getByLabelText("Detail"), { target: { value: "high" } });
    fireEvent.click(screen.getByRole("button", { name: /Model settings/ }));
    fireEvent.change(screen.getByLabelText("Temperature"), { target: { value: "0.30000000000000004" } });
    fireEvent.click(screen.getByLabelText("Use response variety"));
    fireEvent.change(screen.getByLabelText("Output Format"), { target: { value: "tables-lists" } });
    fireEvent.change(screen.getByLabelText("Context Window"), { target: { value: "5" } });
    expect(patches).toEqual([
      { selectedChatModelProvider: "anthropic", selectedChatModelId: "claude-sonnet-4-5" },
      { selectedChatModelProvider: "ollama", selectedChatModelId: "a:1b", selectedOllamaModel: "a:1b" },
      { verbosityLevel: "high" },
      { temperature: 0.3 },
      { topPEnabled: true },
      { assistantOutputFormat: "tables-lists" },
      { contextWindowSize: 131072 },
    ]);
    expect(screen.getByLabelText("Context Window").getAttribute("aria-valuetext")).toBe("32K tokens");
    expect(
      within(screen.getByLabelText("Output Format"))
        .getAllByRole("option")
        .map((option) => option.textContent),
    ).toEqual(["Sentences", "Hybrid", "Tables & Lists"]);
  });

  it("offers reasoning only for a model that reasons", () => {
    renderControls([modelOption("perplexity", "Sonar")]);
    expect((screen.getByLabelText("Reasoning") as HTMLSelectElement).disabled).toBe(true);
    cleanup();
    renderControls([modelOption("perplexity", "Sonar Reasoning Pro")]);
    expect((screen.getByLabelText("Reasoning") as HTMLSelectElement).disabled).toBe(false);
  });
});
