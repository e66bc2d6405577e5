// @vitest-environment jsdom
import { cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ProjectRepository } from "../../data";
import { passThrough } from "../../testing/native-test-bridge";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { installMediaQueries, renderShell } from "../testing/render-shell";

afterEach(() => cleanup());

const settled = { timeout: 30_000 };

describe("a project's addresses", { timeout: 120_000 }, () => {
  const workspace = useNativeWorkspace();

  it("show the route's not-found view for a project the workspace does not know, and the page for one it does", async () => {
    installMediaQueries();
    await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
    const known = await new ProjectRepository().create({ name: "Harbour" });
    const shell = await renderShell("/projects/nope");
    expect(await screen.findByRole("heading", { name: "Project missing" }, settled)).toBeTruthy();
    expect(screen.getByText("The project could not be found in the local workspace database.")).toBeTruthy();

    for (const address of [
      "/projects/nope/planning",
      "/projects/nope/planning/f1",
      "/projects/nope/actions",
      "/projects/nope/actions/a1",
      "/projects/nope/knowledge",
      "/projects/nope/knowledge/note/n1",
      "/projects/nope/knowledge/meeting-notes/s1",
      "/projects/nope/insights",
      "/projects/nope/insights/trends",
      "/projects/nope/news/article/a1?url=https%3A%2F%2Fe.com%2F",
    ]) {
      await shell.router.navigate({ href: `/projects/${known.id}` });
      expect(await screen.findByRole("heading", { name: "Harbour", level: 1 }, settled)).toBeTruthy();
      expect(screen.queryByRole("heading", { name: "Project missing" })).toBeNull();
      await shell.router.navigate({ href: address });
      expect(await screen.findByRole("heading", { name: "Project missing" }, settled), address).toBeTruthy();
    }
    // A page not built under a project it knows is a page not found.
    await shell.router.navigate({ href: `/projects/${known.id}/insights/weather` });
    expect(await screen.findByRole("heading", { name: "Page not found" }, settled)).toBeTruthy();
  });

  it("shows the page's error view with the sentence when the project cannot be read, and the page after a retry", async () => {
    installMediaQueries();
    await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
    const known = await new ProjectRepository().create({ name: "Harbour" });
    let failing = true;
    workspace().override("workspace_db_select", (args) => {
      const reading =
        JSON.stringify(args.bindValues ?? []).includes(known.id) && String(args.query).includes("projects");
      if (failing && reading) throw "database is locked";
      return passThrough;
    });
    await renderShell(`/projects/${known.id}/planning`);
    expect(await screen.findByText("This page could not be shown", undefined, settled)).toBeTruthy();
    expect(screen.getByText(/database is locked/)).toBeTruthy();
    failing = false;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(await screen.findByRole("heading", { name: "Strategy Workspace", level: 1 }, settled)).toBeTruthy();
  });
});
