// @vitest-environment jsdom
// The meeting's AI steps over the real native core, with the provider command
// answered in its place: a Gemini refinement is refused in the page, quick
// review clicks are all stored (each over the list the one before wrote), a
// blank edit keeps its text, and the knowledge page's read-only tabs list
// only what exists.
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MeetingNoteRepository, SettingsService } from "../../data";
import { resetAppStore } from "../../stores/app-store";
import { installMediaQueries, renderShell } from "../../shell/testing/render-shell";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { MeetingNotesPreview } from "./meeting-notes-preview";

const workspace = useNativeWorkspace();
const slow = { timeout: 20000 };
const responses = (text: string) => ({
  output: [{ type: "message", content: [{ type: "output_text", text }] }],
  output_text: text,
});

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
  await new MeetingNoteRepository().upsertTranscript("meeting-1", {
    rawSegments: [{ startMs: 0, endMs: 3000, text: "we send the budget and book the room" }],
    rawTranscriptStartedAt: now,
  });
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

// A step's button once it opens.
async function stepButton(label: string) {
  const button = await screen.findByRole("button", { name: label }, slow);
  await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false), slow);
  return button;
}

describe("the meeting's AI steps", { timeout: 60000 }, () => {
  it("refuses a Gemini refinement, then stores every quick review decision", async () => {
    const alerts = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const bridge = workspace();
    const answers = [
      responses("We send the budget and book the room."),
      responses(JSON.stringify({ executiveSummary: "Budget goes out.", attendees: "Ana" })),
      responses(JSON.stringify({ tasks: ["Send the budget", "Book the room"], risks: ["Room may be taken"] })),
    ];
    bridge.override("request_provider_chat_completion", () => answers.shift());
    const refineWith = async (model: string) => {
      fireEvent.click(await stepButton("Transcript"));
      fireEvent.change(await screen.findByLabelText("AI Model", undefined, slow), { target: { value: model } });
      const refine = screen.getByRole("button", { name: "Generate improved transcript" }) as HTMLButtonElement;
      await waitFor(() => expect(refine.disabled).toBe(false), slow);
      fireEvent.click(refine);
    };
    await renderShell("/projects/p1/knowledge/meeting-notes/meeting-1");
    await refineWith("gemini-2.5-flash");
    await waitFor(() => expect(alerts).toHaveBeenCalledWith("Add an OpenAI API key in Settings."));
    cleanup();
    await new SettingsService().updateAssistantSettings({ apiKeys: { openai: "sk-proj-abcdefghijklmnopqrstuvwx" } });
    await renderShell("/projects/p1/knowledge/meeting-notes/meeting-1");
    await refineWith("gemini-2.5-flash");
    await waitFor(() =>
      expect(alerts).toHaveBeenLastCalledWith(
        "Transcript refinement currently supports OpenAI GPT models or local chat models.",
      ),
    );
    expect(bridge.callsOf("request_provider_chat_completion")).toEqual([]);
    fireEvent.change(screen.getByLabelText("AI Model"), { target: { value: "gpt-5.4" } });
    fireEvent.click(screen.getByRole("button", { name: "Generate improved transcript" }));
    expect(await screen.findByText("We send the budget and book the room.", undefined, slow)).toBeTruthy();
    expect(bridge.callsOf("request_provider_chat_completion")[0]?.args).toMatchObject({
      provider: "openai",
      body: { model: "gpt-5.4" },
    });

    fireEvent.click(await stepButton("Summary"));
    fireEvent.click(await screen.findByRole("button", { name: "Generate summary" }, slow));
    expect(await screen.findByText("Budget goes out.", undefined, slow)).toBeTruthy();
    fireEvent.click(await stepButton("Actions"));
    fireEvent.click(await screen.findByRole("button", { name: "Generate actions" }, slow));
    const budget = await screen.findByRole("listitem", { name: "Send the budget" }, slow);
    const room = screen.getByRole("listitem", { name: "Book the room" });
    const risk = screen.getByRole("listitem", { name: "Room may be taken" });

    // Three decisions in a row, none waiting for the one before.
    fireEvent.click(within(budget).getByRole("button", { name: "Accept" }));
    fireEvent.click(within(risk).getByRole("button", { name: "Discard" }));
    fireEvent.click(within(room).getByRole("button", { name: "Edit" }));
    fireEvent.change(within(room).getByRole("textbox", { name: "Edit task" }), { target: { value: "   " } });
    fireEvent.click(within(room).getByRole("button", { name: "Save" }));
    expect(await screen.findByText("All generated risk items have been discarded.", undefined, slow)).toBeTruthy();
    await waitFor(async () => {
      const stored = await new MeetingNoteRepository().getTranscriptBySessionId("meeting-1");
      expect(
        stored?.generatedActionItems.map((item) => {
          const { kind, text, status, isEditing } = item as Record<string, unknown>;
          return [kind, text, status, isEditing];
        }),
      ).toEqual([
        ["task", "Send the budget", "accepted", false],
        ["task", "Book the room", "draft", false],
        ["risk", "Room may be taken", "discarded", false],
      ]);
    }, slow);
    const tasks = (await bridge.raw("workspace_db_select", {
      query: "SELECT title, metadata FROM tasks WHERE project_id = 'p1'",
      bindValues: [],
    })) as { title: string; metadata: string }[];
    expect(tasks.map((task) => [task.title, JSON.parse(task.metadata).meetingNoteSessionId])).toEqual([
      ["Send the budget", "meeting-1"],
    ]);
  });

  it("shows only the read-only tabs that have something in them", () => {
    const base = {
      rawSegments: [{ startMs: 0, endMs: 1000, text: "<b>raw</b> words", speakerId: 0 }],
      refinedTranscript: "",
      structuredSummarySections: {},
      generatedActionItems: [
        { id: "task-1", kind: "task", text: "Gone", draftText: "Gone", status: "discarded", isEditing: false },
      ],
      hasTranscriptProcessingCompleted: false,
      hasSummaryGenerated: false,
      hasActionsGenerated: true,
      identifySpeakersEnabled: false,
      liveTranscriptionEnabled: false,
      updatedAt: "",
    };
    const view = render(<MeetingNotesPreview transcript={base} />);
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual(["Raw Transcript"]);
    expect(screen.getByText("[Speaker 1] <b>raw</b> words")).toBeTruthy();
    view.rerender(
      <MeetingNotesPreview
        transcript={{
          ...base,
          refinedTranscript: "Raw words.",
          hasSummaryGenerated: true,
          structuredSummarySections: { attendees: "Ana" },
        }}
      />,
    );
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual([
      "Raw Transcript",
      "AI-Refined Transcript",
      "Summary",
    ]);
    fireEvent.click(screen.getByRole("tab", { name: "Summary" }));
    expect(within(screen.getByRole("region", { name: "Attendees" })).getByText("Ana")).toBeTruthy();
    expect(within(screen.getByRole("region", { name: "Risks" })).getByText("Not applicable.")).toBeTruthy();
    view.rerender(<MeetingNotesPreview transcript={null} />);
    expect(
      screen.getByText("Meeting notes have not been processed. Open the meeting note panel to create meeting notes."),
    ).toBeTruthy();
  });
});
