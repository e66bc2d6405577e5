// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ProjectRepository } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { vaultProjectColors } from "../../components";
import { createQueryClient } from "../../shell/query-client";
import { installMediaQueries, renderShell } from "../../shell/testing/render-shell";
import { appToastEvent, type AppToast } from "../../components/show-toast";
import { ProgressionRepository } from "../api/progression-repository";
import { progressionService } from "../services/progression-service";
import { RewardVaultCard } from "./reward-vault-card";
import { midnightCountdown } from "./use-momentum-clock";
import { recoveryTimeLeft } from "./user-progression-card";

afterEach(() => cleanup());

describe("momentum panels over the real workspace", { timeout: 90_000 }, () => {
  const workspace = useNativeWorkspace();

  it("shows a momentum project's header, streak strip and three missions; a standard project shows none", async () => {
    installMediaQueries();
    await workspace().raw("set_install_wizard_progress", { completed: true, lastCompletedStep: "complete" });
    const projects = new ProjectRepository();
    const momentum = await projects.create({
      name: "Orbit",
      experienceMode: "momentum",
      metadata: { icon: "rocket", color: "teal" },
    });
    const standard = await projects.create({ name: "Plain" });
    const shell = await renderShell(`/projects/${momentum.id}`);
    // The whole shell renders first and the view waits for the bootstrap, so a
    // loaded machine may need longer than the usual wait.
    const missions = await screen.findByRole("region", { name: "Missions" }, { timeout: 60_000 });
    expect(within(missions).getAllByText(/^\+(90|175|300) XP$/)).toHaveLength(3);
    expect(within(missions).getByText("Complete a mission to start today's streak", { exact: false })).toBeTruthy();
    expect(await screen.findByRole("progressbar", { name: "Project level 1 progress" })).toBeTruthy();
    expect(await screen.findByRole("progressbar", { name: "Workspace level 1 progress" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /^Report Inbox/ }));
    const inbox = await screen.findByRole("dialog", { name: "Report Inbox" });
    expect(
      await within(inbox).findByText("Unlock summary and digest rewards to start building an inbox here."),
    ).toBeTruthy();
    fireEvent.click(within(inbox).getByRole("button", { name: "Close" }));

    fireEvent.click(
      within(screen.getByRole("region", { name: "Momentum" })).getAllByRole("button", { name: "Progress" })[0]!,
    );
    const ladder = await screen.findByRole("dialog", { name: "Project Progress" });
    expect(within(ladder).getByText("(50,000 XP+)")).toBeTruthy();
    fireEvent.click(within(ladder).getByRole("button", { name: "Close" }));

    await shell.router.navigate({ to: `/projects/${standard.id}` });
    expect(await screen.findByRole("heading", { name: "Plain" })).toBeTruthy();
    expect(screen.queryByRole("region", { name: "Missions" })).toBeNull();
    await shell.router.navigate({ to: "/projects/nope" });
    expect(await screen.findByText("Project missing")).toBeTruthy();
  });

  it("shows a refused redemption's sentence as an error toast", async () => {
    const repository = new ProgressionRepository();
    const user = await progressionService.getUserProfile();
    await repository.upsertProfile({
      ...user,
      momentumPoints: 1_300,
      activeBoosts: { bonusColorIds: vaultProjectColors.map((color) => color.id) },
    });
    const toasts: AppToast[] = [];
    const collect = (event: Event) => toasts.push(...(event as CustomEvent<AppToast[]>).detail);
    window.addEventListener(appToastEvent, collect);
    render(
      <QueryClientProvider client={createQueryClient()}>
        <RewardVaultCard />
      </QueryClientProvider>,
    );
    expect(await screen.findAllByText("1,300 pts")).toHaveLength(2);
    const row = screen.getByText("Color Drop").closest("li")!;
    const redeem = within(row).getByRole("button", { name: "Redeem" }) as HTMLButtonElement;
    expect(redeem.disabled).toBe(false);
    expect(
      (
        within(screen.getByText("Icon Pack").closest("li")!).getByRole("button", {
          name: "Redeem",
        }) as HTMLButtonElement
      ).disabled,
    ).toBe(true);
    fireEvent.click(redeem);
    await expect
      .poll(() => toasts.map((toast) => toast.body))
      .toEqual(["All Reward Vault colors are already unlocked."]);
    expect(toasts[0]).toMatchObject({ title: "Could not redeem Color Drop", tone: "error" });
    window.removeEventListener(appToastEvent, collect);
  });
});

describe("momentum clocks", () => {
  it.each([
    [new Date(2026, 2, 2, 23, 59, 30), "00:00:30", true],
    [new Date(2026, 2, 2, 9, 0, 0), "15:00:00", false],
    [new Date(2026, 2, 2, 12, 0, 0), "12:00:00", true],
  ])("counts down from %s to midnight as %s", (now, label, warning) => {
    expect(midnightCountdown(now)).toMatchObject({ label, warning });
  });

  it.each([
    [90 * 60_000 + 5_000, "1h 30m left to recover"],
    [59 * 60_000, "59m left to recover"],
    [-1, "Recovery window expired"],
  ])("a recovery window with %d ms left reads %s", (left, text) => {
    const now = new Date(2026, 2, 2, 9);
    expect(recoveryTimeLeft(new Date(now.getTime() + left).toISOString(), now)).toBe(text);
  });
});
