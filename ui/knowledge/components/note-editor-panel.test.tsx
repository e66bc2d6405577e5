// @vitest-environment jsdom
// The note editor's saves against the real native core: an edit still waiting
// on autosave when the note is left, and a database that refuses the first
// saves.
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { appToastEvent, resetToastMemory } from "../../components/show-toast";
import { resetAppStore } from "../../stores/app-store";
import { installMediaQueries, renderShell } from "../../shell/testing/render-shell";
import { passThrough } from "../../testing/native-test-bridge";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { noteDraftKey } from "../stores/note-draft";

const workspace = useNativeWorkspace();
const slow = { timeout: 20000 };
interface Toast {
  title: string;
}
let toasts: Toast[] = [];
const onToast = (event: Event) => toasts.push(...(event as CustomEvent<Toast[]>).detail);

beforeEach(async () => {
  resetAppStore();
  resetToastMemory();
  installMediaQueries();
  window.localStorage.clear();
  toasts = [];
  window.addEventListener(appToastEvent, onToast);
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
      "INSERT INTO notes (id, title, content, project_id, created_at, updated_at) VALUES ('note-1', 'Crane plan', 'Start.', 'p1', $1, $1)",
    bindValues: [now],
  });
});
afterEach(() => {
  cleanup();
  window.removeEventListener(appToastEvent, onToast);
});

const storedContent = async () => {
  const rows = (await workspace().raw("workspace_db_select", {
    query: "SELECT content FROM notes WHERE id = 'note-1'",
    bindValues: [],
  })) as {
    content: string;
  }[];
  return rows[0]?.content;
};

async function typeIntoNote(text: string) {
  const source = (await screen.findByLabelText("Markdown source", undefined, slow)) as HTMLTextAreaElement;
  fireEvent.change(source, { target: { value: text } });
}

describe("the note editor", { timeout: 60000 }, () => {
  it("writes an edit still waiting on autosave when the note is left", async () => {
    // Leaving used to cancel the waiting autosave, and the edit was gone.
    const shell = await renderShell("/projects/p1/knowledge/note/note-1");
    await typeIntoNote("Start. Book the barge.");
    await act(() => shell.router.navigate({ to: "/home" }));
    await waitFor(async () => expect(await storedContent()).toBe("Start. Book the barge."), slow);
    await waitFor(() => expect(window.localStorage.getItem(noteDraftKey("note-1"))).toBeNull(), slow);
  });

  it("tries a failed autosave again with a growing delay and reports the failure once", async () => {
    // A failing database used to get a save and an error toast every 1.4 s.
    const attempts: number[] = [];
    workspace().override("workspace_db_execute", (args) => {
      if (!String(args.query).startsWith("UPDATE notes")) return passThrough;
      attempts.push(Date.now());
      if (attempts.length <= 2) throw "Could not write the note: disk full";
      return passThrough;
    });
    await renderShell("/projects/p1/knowledge/note/note-1");
    await typeIntoNote("Start. Hire a tug.");
    await waitFor(async () => expect(await storedContent()).toBe("Start. Hire a tug."), { timeout: 30000 });
    const [first, second, third] = attempts as [number, number, number];
    expect(attempts).toHaveLength(3);
    expect(third - second).toBeGreaterThan(second - first);
    expect(toasts.filter((toast) => toast.title === "Could not save note")).toHaveLength(1);
    await screen.findByText("Saved", undefined, slow);
  });
  it("settles once an autosave has stored a note that shows a remote image", async () => {
    // The editor's record effect used to run again on every render after a
    // save, and with a held-back image in the preview the page gave up with
    // "Maximum update depth exceeded".
    const errors: string[] = [];
    const original = console.error;
    console.error = (...args: unknown[]) => void errors.push(args.map(String).join(" "));
    try {
      await renderShell("/projects/p1/knowledge/note/note-1");
      await typeIntoNote("# Visit\n\n![harbour map](http://127.0.0.1:9/note.png)");
      await waitFor(async () => expect(await storedContent()).toContain("harbour map"), slow);
      await screen.findByText("Saved", undefined, slow);
      await new Promise((resolve) => setTimeout(resolve, 1000));
    } finally {
      console.error = original;
    }
    expect(errors.filter((error) => error.includes("Maximum update depth"))).toEqual([]);
    expect(screen.getByRole("button", { name: "Show remote images" })).toBeTruthy();
  });
});
