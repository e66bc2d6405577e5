import { afterEach, describe, expect, it } from "vitest";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import { loadMarluxOverview, loadTolvanOverview, loadZevraOverview } from "./hosted-overviews";
import type { TolvanTierRate } from "./tolvan-usage";

const tiers: TolvanTierRate[] = [
  { id: "lite", apiModel: "lite", shortLabel: "Lite", creditsPerMin: 1, description: "" },
  { id: "standard", apiModel: "standard", shortLabel: "Standard", creditsPerMin: 2, description: "" },
  { id: "advanced", apiModel: "advanced", shortLabel: "Advanced", creditsPerMin: 3, description: "" },
];
const refused = () => {
  throw "Please sign in again.";
};

describe("hosted overviews", () => {
  let bridge: ScriptedBridge | undefined;
  afterEach(() => bridge?.uninstall());

  it("reads the answers of each service", async () => {
    bridge = new ScriptedBridge()
      .install()
      .on("velomar_marlux_status", () => ({ status: "active", fallbackEnabled: true }))
      .on("velomar_marlux_usage", () => ({
        usage: { requestsLimit: 500, requestsUsed: 120 },
        sessions: [{ id: "m-1" }],
      }))
      .on("velomar_marlux_models", () => ({ models: [{ id: "marlux-auto" }] }))
      .on("velomar_usage_get", () => ({ zevra: { status: "enabled", searchCreditsLimit: 100, searchCreditsUsed: 12 } }))
      .on("velomar_tolvan_usage", () => ({ creditsLimit: 300, creditsUsed: 41 }))
      .on("velomar_tolvan_models", () => [{ id: "lite" }, { id: "pro" }]);
    expect(await loadMarluxOverview()).toMatchObject({
      status: { status: "active", fallbackEnabled: true },
      usage: { requestsRemaining: 380 },
      sessions: [{ id: "m-1" }],
      modelCount: 1,
    });
    expect(await loadZevraOverview()).toMatchObject({
      status: { status: "active" },
      usage: { searchCreditsRemaining: 88 },
    });
    expect(await loadTolvanOverview(tiers)).toMatchObject({ usage: { creditsRemaining: 259 }, modelCount: 2 });
  });

  it("never fails: a refused request becomes an error status or the defaults", async () => {
    bridge = new ScriptedBridge().install();
    for (const cmd of [
      "velomar_marlux_status",
      "velomar_marlux_usage",
      "velomar_marlux_models",
      "velomar_usage_get",
      "velomar_tolvan_usage",
      "velomar_tolvan_models",
    ])
      bridge.on(cmd, refused);
    expect(await loadMarluxOverview()).toMatchObject({
      status: { status: "error", message: "Please sign in again." },
      usage: { requestsLimit: null, requestsUsed: 0 },
      sessions: [],
      modelCount: 0,
    });
    expect(await loadZevraOverview()).toMatchObject({
      status: { status: "error", message: "Please sign in again." },
      sessions: [],
    });
    expect(await loadTolvanOverview(tiers)).toMatchObject({
      status: { status: "error", message: "Please sign in again." },
      usage: { creditsUsed: 0, tierUsage: [{ tier: "lite" }, { tier: "standard" }, { tier: "advanced" }] },
      modelCount: 3,
    });
    bridge.on("velomar_usage_get", () => {
      throw new Error("");
    });
    expect((await loadZevraOverview()).status.message).toBe("Zevra usage is unavailable.");
  });
});
