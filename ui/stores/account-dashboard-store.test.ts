import { beforeEach, describe, expect, it } from "vitest";
import { initialAccountNotifications, useAccountDashboardStore } from "./account-dashboard-store";

describe("accountDashboardStore", () => {
  beforeEach(() =>
    useAccountDashboardStore.setState({ notifications: initialAccountNotifications, forceSyncLoading: false }),
  );

  it("starts with four switches on and product updates off, and flips one at a time", () => {
    const enabled = () => useAccountDashboardStore.getState().notifications.map((n) => [n.id, n.enabled]);
    expect(enabled()).toEqual([
      ["dailyProjectSummary", true],
      ["weeklyReviewDigest", true],
      ["reminderNotifications", true],
      ["securityAlerts", true],
      ["productUpdates", false],
    ]);
    useAccountDashboardStore.getState().toggleNotification("productUpdates");
    useAccountDashboardStore.getState().toggleNotification("securityAlerts");
    expect(
      enabled()
        .filter(([, on]) => !on)
        .map(([id]) => id),
    ).toEqual(["securityAlerts"]);
  });

  it("is busy exactly while the reload runs, ignores a press meanwhile and clears after a failure", async () => {
    let finish!: () => void;
    let calls = 0;
    const reload = () => {
      calls += 1;
      return new Promise<void>((resolve) => {
        finish = resolve;
      });
    };
    const first = useAccountDashboardStore.getState().forceSync(reload);
    expect(useAccountDashboardStore.getState().forceSyncLoading).toBe(true);
    await useAccountDashboardStore.getState().forceSync(reload);
    expect(calls).toBe(1);
    finish();
    await first;
    expect(useAccountDashboardStore.getState().forceSyncLoading).toBe(false);

    await useAccountDashboardStore
      .getState()
      .forceSync(() => Promise.reject(new Error("Network request failed: refused")));
    expect(useAccountDashboardStore.getState().forceSyncLoading).toBe(false);
  });
});
