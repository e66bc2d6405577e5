// @vitest-environment jsdom
// The overview's Import dialog on the real page over the real native core: the
// headless core's folder picker answers a package written here.
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetToastMemory } from "../../../components/show-toast";
import { resetAppStore } from "../../../stores/app-store";
import { installMediaQueries, renderShell } from "../../../shell/testing/render-shell";
import { useNativeWorkspace } from "../../../testing/native-workspace";

const packageFolder = mkdtempSync(path.join(tmpdir(), "tavorin-import-dialog-"));
const workspace = useNativeWorkspace({ env: { TAVORIN_HEADLESS_PICK_FOLDER: packageFolder } });

function writePackage() {
  const json = (file: string, value: unknown) => {
    mkdirSync(path.dirname(path.join(packageFolder, file)), { recursive: true });
    writeFileSync(path.join(packageFolder, file), `${JSON.stringify(value, null, 2)}\n`);
  };
  json("manifest.json", {
    exportMode: "data",
    exportedAt: "2030-01-02T03:04:05.000Z",
    projectId: "project-src",
    projectName: "Harbour",
    schemaVersion: 2,
  });
  json("project.json", {
    id: "project-src",
    name: "Harbour",
    description: "Quay works",
    status: "active",
    metadata: {},
  });
  json("knowledge/notes.json", [
    { id: "note-1", title: "Crew", content: "Cranes", projectId: "project-src", metadata: {} },
  ]);
  json("knowledge/documents.json", [
    {
      id: "doc-1",
      name: "Lost.pdf",
      kind: "pdf",
      mimeType: "application/pdf",
      filePath: "tavorin-files://document/doc-1",
    },
  ]);
  json("knowledge/missing-files.json", [
    { id: "doc-1", name: "Lost.pdf", reason: "Original file blob was not available." },
  ]);
}

beforeEach(async () => {
  resetAppStore();
  resetToastMemory();
  localStorage.clear();
  installMediaQueries();
  writePackage();
  await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  await workspace().raw("workspace_db_execute", {
    query: "INSERT INTO projects (id, name) VALUES ('p1', 'Apollo')",
    bindValues: [],
  });
});
afterEach(() => cleanup());

describe("the Import Data dialog", () => {
  it("previews the chosen package, asks for confirmation before a restore, and opens a new project's page", async () => {
    const shell = await renderShell("/projects/p1");
    fireEvent.click(await screen.findByRole("button", { name: "Import" }, { timeout: 15_000 }));
    const dialog = screen.getByRole("dialog", { name: "Import Data" });
    const importButton = () => within(dialog).getByRole("button", { name: "Import" }) as HTMLButtonElement;
    expect(within(dialog).getByText("No export folder selected")).toBeTruthy();
    expect(importButton().disabled).toBe(true);

    fireEvent.click(within(dialog).getByRole("button", { name: "Choose Folder" }));
    // A loaded machine may take a while to answer the picker and read the folder.
    expect(
      await within(dialog).findByText(
        "Harbour · exported 2030-01-02T03:04:05.000Z · schema v2",
        {},
        { timeout: 15_000 },
      ),
    ).toBeTruthy();
    expect(within(dialog).getByText("Notes: 1")).toBeTruthy();
    expect(within(dialog).getByText("Missing original files: 1")).toBeTruthy();
    expect(within(dialog).getByRole("note").textContent).toBe(
      "1 original document file(s) were missing from the export.",
    );
    expect(
      (within(dialog).getByPlaceholderText("Enter a name for the imported project") as HTMLInputElement).value,
    ).toBe("Harbour");

    fireEvent.click(within(dialog).getByRole("radio", { name: /Restore into this project/ }));
    expect(within(dialog).getByText("Replaces all existing data in Apollo.")).toBeTruthy();
    expect(importButton().disabled).toBe(true);
    fireEvent.click(
      within(dialog).getByRole("checkbox", {
        name: "I understand this will permanently replace all data in this project.",
      }),
    );
    expect(importButton().disabled).toBe(false);

    fireEvent.click(within(dialog).getByRole("radio", { name: /Import as new project/ }));
    fireEvent.click(importButton());
    expect(await screen.findByRole("heading", { name: "Harbour", level: 1 }, { timeout: 15_000 })).toBeTruthy();
    await waitFor(() => expect(shell.pathname()).toMatch(/^\/projects\/project-[0-9a-f-]{36}$/), { timeout: 15_000 });
    const notes = await workspace().raw("workspace_db_select", {
      query: "SELECT n.title FROM notes n JOIN projects p ON p.id = n.project_id WHERE p.name = 'Harbour'",
      bindValues: [],
    });
    expect(notes).toEqual([{ title: "Crew" }]);
  });
});
