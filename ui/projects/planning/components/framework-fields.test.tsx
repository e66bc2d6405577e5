// @vitest-environment jsdom
// A framework added on the Strategy page against the real native core: what
// its Framework Fields show is what is stored and what its own page opens, and
// an edit on that page shows there.
import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetAppStore } from "../../../stores/app-store";
import { installMediaQueries, renderShell } from "../../../shell/testing/render-shell";
import { useNativeWorkspace } from "../../../testing/native-workspace";

const workspace = useNativeWorkspace();
const slow = { timeout: 20000 };
const brief = {
  version: 1,
  intent: {
    goals: "Sign two pilots.",
    stakeholders: "Port authority.",
    purpose: "Fund the fleet.",
    desiredOutcome: "Two routes.",
  },
  situation: { currentState: "Demo ready.", progress: "Beta done.", availableResources: "Two tugs." },
  gapsNeeds: { risks: "Competitor.", neededResources: "Sales help." },
};
const sql = (command: string, query: string, bindValues: unknown[] = []) =>
  workspace().raw(command, { query, bindValues });

beforeEach(async () => {
  resetAppStore();
  installMediaQueries();
  window.localStorage.clear();
  await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  const now = new Date().toISOString();
  await sql(
    "workspace_db_execute",
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, $2)",
    [now, JSON.stringify({ strategyWorkspace: brief })],
  );
});
afterEach(() => cleanup());

async function addFramework(templateName: RegExp) {
  fireEvent.click(await screen.findByRole("button", { name: "Add Framework" }, slow));
  const dialog = await screen.findByRole("dialog", undefined, slow);
  fireEvent.click(await within(dialog).findByRole("button", { name: templateName }, slow));
  fireEvent.click(within(dialog).getByRole("button", { name: "Create" }));
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull(), slow);
}

const storedText = async (sectionKey: string) => {
  const rows = (await sql("workspace_db_select", "SELECT content FROM framework_sections WHERE section_key = $1", [
    sectionKey,
  ])) as {
    content: string;
  }[];
  return rows[0]?.content;
};

// The text of the Framework Fields row of a field.
const rowText = async (label: string) => {
  const row = (await screen.findByText(label, { selector: "p" }, slow)).parentElement!;
  return row.querySelectorAll("p")[1]?.textContent;
};

const openFrameworksView = async () =>
  fireEvent.click((await screen.findByText("Frameworks", { selector: "button span" }, slow)).closest("button")!);

const cases = [
  {
    name: "SWOT",
    template: /^SWOT Analysis/,
    label: "Core Advantages",
    sectionKey: "strengths.advantages",
    placeholder: "What capabilities or assets give you leverage?",
    // An empty field's card starts folded.
    reach: async () =>
      fireEvent.click(
        (await screen.findByText("Core Advantages", { selector: "button span span" }, slow)).closest("button")!,
      ),
  },
  {
    name: "OPORD",
    template: /^OPORD/,
    label: "Mission statement",
    sectionKey: "mission.statement",
    placeholder:
      "Example: Starting 01 APR 2026, the business will secure and deliver two paid MVP engagements for high-fit clients in North America in order to generate repeatable revenue and establish a reliable execution baseline.",
    reach: async () => {
      const paragraphs = await screen.findByRole("navigation", { name: "OPORD paragraphs" }, slow);
      fireEvent.click(within(paragraphs).getByRole("tab", { name: "Mission" }));
      fireEvent.click(
        (await screen.findByText("Mission statement", { selector: "button *" }, slow)).closest("button")!,
      );
    },
  },
];

describe("a framework added on the Strategy page", { timeout: 60000 }, () => {
  for (const { name, template, label, sectionKey, placeholder, reach } of cases) {
    it(`shows in the Framework Fields of an ${name} what it stores and what its page opens`, async () => {
      // The view showed the framework filled from the brief while it was
      // stored, and opened, empty.
      const shell = await renderShell("/projects/p1/planning");
      await openFrameworksView();
      await addFramework(template);
      await screen.findByRole("heading", { name: "Framework Fields" }, slow);
      expect(await storedText(sectionKey)).toBe("");
      expect(await rowText(label)).toBe(placeholder);

      fireEvent.click(screen.getByRole("button", { name: "Open" }));
      await reach();
      const field = (await screen.findByLabelText(label, { selector: "textarea" }, slow)) as HTMLTextAreaElement;
      expect(field.value).toBe("");
      fireEvent.change(field, { target: { value: "Two tugs on call." } });
      await waitFor(async () => expect(await storedText(sectionKey)).toBe("Two tugs on call."), slow);

      await act(() => shell.router.navigate({ to: "/projects/$projectId/planning", params: { projectId: "p1" } }));
      await openFrameworksView();
      await waitFor(async () => expect(await rowText(label)).toBe("Two tugs on call."), slow);
    });
  }
});
