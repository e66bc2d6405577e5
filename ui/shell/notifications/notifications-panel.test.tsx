// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetAppStore, useAppStore } from "../../stores/app-store";
import { installMediaQueries, renderShell } from "../testing/render-shell";
import { buildNotifications, defaultInsightPanelOrder } from "./build-notifications";
import { NotificationCardRow } from "./notification-card-row";
import { navigateToNotificationTarget } from "./notification-target";

beforeEach(() => {
  resetAppStore();
  localStorage.clear();
  installMediaQueries();
});
afterEach(() => cleanup());

describe("the notifications panel outside the desktop shell", () => {
  it("opens from the title bar, asks for a project and closes on Escape or a press on the backdrop", async () => {
    await renderShell("/home");
    fireEvent.click(await screen.findByRole("button", { name: "Open notifications panel" }));
    const dialog = await screen.findByRole("dialog", { name: "Notifications" });
    // The panel's code loads when it is first opened; its keys are handled
    // once the loaded panel's effects have run.
    await act(async () => {});
    expect(dialog.textContent).toContain("Create a project to load notifications");
    fireEvent.mouseDown(dialog);
    expect(screen.queryByRole("dialog", { name: "Notifications" })).not.toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Notifications" })).toBeNull();
    useAppStore.getState().setNotificationsPanelOpen(true);
    fireEvent.mouseDown((await screen.findByRole("dialog", { name: "Notifications" })).parentElement!);
    expect(useAppStore.getState().notificationsPanelOpen).toBe(false);
  });
});

describe("a notification card row", () => {
  const [caughtUp] = buildNotifications({
    includeProjectBadge: true,
    insightPanelOrder: defaultInsightPanelOrder,
    notificationSummaries: [],
  });

  it("names its button by source, headline and time and offers no dismissal on the caught-up card", () => {
    const onActivate = vi.fn();
    render(<NotificationCardRow card={caughtUp!} onActivate={onActivate} onDismiss={vi.fn()} showProject />);
    fireEvent.click(screen.getByRole("button", { name: "Tavorin, You're all caught up, Just now" }));
    expect(onActivate).toHaveBeenCalledWith(caughtUp);
    expect(screen.getByText("Nothing needs attention right now. — tap to ask what to focus on.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /^Dismiss/ })).toBeNull();
  });

  it("shows the caught-up card without its promise when there is nothing to ask", () => {
    render(<NotificationCardRow card={caughtUp!} onActivate={null} onDismiss={vi.fn()} showProject />);
    expect(screen.queryByRole("button")).toBeNull();
    expect(screen.getByText("Nothing needs attention right now.")).toBeTruthy();
  });
});

describe("navigation to a card's target", () => {
  it.each([
    [{ kind: "about" }, null, "/about"],
    [{ kind: "account-sync" }, "p1", "/account?section=sync", { section: "sync" }],
    [{ kind: "insights", panel: "trends" }, null, "/insights"],
    [{ kind: "insights", panel: "trends" }, "p1", "/projects/p1/insights/trends"],
    [{ kind: "planning", frameworkId: "f1" }, "p1", "/projects/p1/planning/f1"],
    [{ kind: "section", section: "actions" }, "p1", "/projects/p1/actions"],
    [{ kind: "artifact", artifactId: "a1" }, "p1", "/projects/p1/actions/a1"],
    [{ kind: "planning", frameworkId: "f1" }, null, null],
  ] as const)(
    "goes from %o with project %s to %s",
    (target, projectId, expected, search: Record<string, string> = {}) => {
      const navigate = vi.fn();
      navigateToNotificationTarget(navigate, target, projectId);
      if (expected === null) expect(navigate).not.toHaveBeenCalled();
      else expect(navigate).toHaveBeenCalledWith(expected.split("?")[0], search);
    },
  );
});
