// @vitest-environment jsdom
// The Waypoints tree at start-up against the real native core, with the project
// list read held back or failing while the navigation settings answer at once.
import { cleanup, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { settingsService, type WaypointFolder, type WaypointLayoutEntry } from "../../data";
import { resetAppStore } from "../../stores/app-store";
import { passThrough } from "../../testing/native-test-bridge";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { installMediaQueries, renderShell } from "../testing/render-shell";

const workspace = useNativeWorkspace();
const slow = { timeout: 20000 };
const folder: WaypointFolder = {
  id: "waypoint-folder-harbour",
  name: "Ports",
  icon: "folder",
  color: "slate",
  parentId: null,
};
const storedLayout: WaypointLayoutEntry[] = [
  { type: "folder", folderId: folder.id, children: [{ type: "project", projectId: "p1" }] },
];

beforeEach(async () => {
  resetAppStore();
  installMediaQueries();
  window.localStorage.clear();
  const bridge = workspace();
  await bridge.raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
  const now = new Date().toISOString();
  await bridge.raw("workspace_db_execute", {
    query:
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, $2)",
    bindValues: [now, JSON.stringify({ favorite: true })],
  });
  await settingsService.updateNavigationPaneSettings({
    waypointFolders: [folder],
    waypointLayout: storedLayout,
    waypointExpandedFolderIds: [folder.id],
  });
});
afterEach(() => cleanup());

const isProjectList = (args: Record<string, unknown>) => /FROM projects p\b/.test(String(args.query));
const isNavigationRead = (args: Record<string, unknown>) =>
  String(args.query).startsWith("SELECT") && JSON.stringify(args.bindValues).includes("navigation-pane-settings");

const cases: { name: string; projectList: (settingsAnswered: Promise<void>) => Promise<unknown> }[] = [
  {
    name: "answers after the navigation settings",
    projectList: async (settingsAnswered) => {
      await settingsAnswered;
      await new Promise((resolve) => setTimeout(resolve, 400));
      return passThrough;
    },
  },
  { name: "fails", projectList: () => Promise.reject("Could not read projects: database is locked") },
];

describe("the Waypoints tree at start-up", { timeout: 60000 }, () => {
  for (const { name, projectList } of cases) {
    it(`keeps a favourite in its folder when the project list ${name}`, async () => {
      // Favourites were pruned from the tree and the pruned tree saved.
      let answered = () => {};
      const settingsAnswered = new Promise<void>((resolve) => (answered = resolve));
      let listRead = false;
      workspace().override("workspace_db_select", async (args) => {
        if (isNavigationRead(args)) {
          const rows = await workspace().raw("workspace_db_select", args);
          setTimeout(answered, 0);
          return rows;
        }
        if (!isProjectList(args) || listRead) return passThrough;
        listRead = true;
        return projectList(settingsAnswered);
      });
      await renderShell("/home");
      const section = await screen.findByRole("region", { name: "Waypoints" }, slow);
      await within(section).findByText("Ports", undefined, slow);
      await waitFor(() => expect(listRead).toBe(true), slow);
      if (name === "fails") await new Promise((resolve) => setTimeout(resolve, 600));
      else await within(section).findByText("Harbour", undefined, slow);
      expect((await settingsService.getNavigationPaneSettings()).waypointLayout).toEqual(storedLayout);
    });
  }
});
