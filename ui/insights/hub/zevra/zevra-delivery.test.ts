// The summary e-mail's send, schedule and automatic check through the two
// hosted commands, over a scripted bridge that books e-mails by request id as
// the hosted service does and delivers each booked window once its time comes.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import type { Project } from "../../../data";
import { ScriptedBridge } from "../../../testing/scripted-bridge";
import { taskRecord } from "../../../testing/task-records";
import { zoneHooks } from "../../../workspace/insights/insight-fixtures";
import { zevraEmailCommands } from "../api/zevra-email-commands";
import { runZevraCheck, saveSchedule, sendNow, type ZevraContext, type ZevraDeliveryDeps } from "./zevra-delivery";
import { normalizeZevraSchedule, type ZevraEmailSchedule } from "./zevra-schedule";

const projectOf = (id: string, name: string): Project => ({
  id,
  name,
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-12-15T08:00:00.000Z",
  metadata: {},
});

const context: ZevraContext = {
  projects: [projectOf("p1", "Harbor"), projectOf("p2", "Quay")],
  tasks: [
    taskRecord("t1", { projectId: "p1", title: "Ship the pilot", priority: "high" }),
    taskRecord("t2", { projectId: "p2", title: "Call the port" }),
  ],
};

interface Booking {
  requestId: string;
  scheduleAt: string;
  subject: string;
  delivered: boolean;
}

// The hosted service: bookings by request id (a repeat replaces the booking),
// immediate sends, and every e-mail that went out with its request id.
function hostedService(bridge: ScriptedBridge) {
  const bookings = new Map<string, Booking>();
  const outbox: Array<{ requestId: string; at: string; how: "send" | "schedule" }> = [];
  let refuseBookings = false;
  bridge
    .on("velomar_zevra_email_schedule", ({ body }) => {
      if (refuseBookings) throw "Network request failed: connection refused";
      const given = body as { requestId: string; scheduleAt: string; subject: string };
      bookings.set(given.requestId, {
        requestId: given.requestId,
        scheduleAt: given.scheduleAt,
        subject: given.subject,
        delivered: false,
      });
      return { scheduled: true };
    })
    .on("velomar_zevra_email_send", ({ body }) => {
      outbox.push({ requestId: (body as { requestId: string }).requestId, at: clock.toISOString(), how: "send" });
      return { accepted: true };
    });
  return {
    outbox,
    bookings,
    refuse: (on: boolean) => {
      refuseBookings = on;
    },
    deliverUntil: (now: Date) => {
      for (const booking of bookings.values()) {
        if (booking.delivered || new Date(booking.scheduleAt).getTime() > now.getTime()) continue;
        booking.delivered = true;
        outbox.push({ requestId: booking.requestId, at: booking.scheduleAt, how: "schedule" });
      }
    },
  };
}

let clock = new Date();
let stored: ZevraEmailSchedule;
const deps: ZevraDeliveryDeps = {
  commands: zevraEmailCommands,
  save: (record) => (stored = normalizeZevraSchedule(record)),
  now: () => clock,
};

describe("the summary e-mail's delivery", () => {
  zoneHooks("America/Denver", { beforeAll, afterAll });
  let bridge: ScriptedBridge;
  let service: ReturnType<typeof hostedService>;
  // Wall-clock times of December 2026 (the 16th is a Wednesday; January runs on as 32, 33, ...).
  const at = (day: number, hour: number, minute = 0) => new Date(2026, 11, day, hour, minute);
  const open = async (time: Date) => {
    clock = time;
    service.deliverUntil(time);
    return runZevraCheck(() => stored, context, deps);
  };

  beforeEach(() => {
    bridge = new ScriptedBridge().install();
    service = hostedService(bridge);
    stored = normalizeZevraSchedule({
      enabled: true,
      recipients: ["lead@example.com"],
      cadence: "weekly",
      sendTimeLocal: "09:00",
    });
  });
  afterEach(() => bridge.uninstall());

  it("books exactly one e-mail per window over three windows of repeated openings, each under its own id, and sends none twice", async () => {
    const openings = [
      at(16, 10),
      at(16, 10, 5),
      at(18, 15),
      at(20, 20),
      at(21, 8, 59),
      at(21, 9, 30),
      at(21, 17),
      at(24, 12),
      at(27, 22),
      at(28, 10),
      at(28, 10, 1),
      at(31, 9),
      at(35, 9, 15),
      at(35, 11),
    ];
    for (const time of openings) await open(time);
    service.deliverUntil(at(40, 0));

    const mails = service.outbox;
    expect(mails.map((mail) => mail.at)).toEqual([at(21, 9), at(28, 9), at(35, 9)].map((time) => time.toISOString()));
    expect(mails.every((mail) => mail.how === "schedule")).toBe(true);
    expect(new Set(mails.map((mail) => mail.requestId)).size).toBe(3);
    expect(mails[0]!.requestId).toBe(`zevra:weekly_summary:internal_team:p1,p2:${at(21, 9).toISOString()}`);
    expect(bridge.callsOf("velomar_zevra_email_send")).toHaveLength(0);
    expect(stored.lastSentAt).toBe(at(35, 9).toISOString());
    expect(stored.nextSendAt).toBe(at(42, 9).toISOString());
  });

  it("sends a window the service never accepted once, when the card is next shown after its time", async () => {
    service.refuse(true);
    await open(at(16, 10));
    expect(stored.nextSendAt).toBe(at(21, 9).toISOString());
    expect(stored.scheduledWindow).toBeNull();

    service.refuse(false);
    const [first, second] = await Promise.all([open(at(22, 8)), runZevraCheck(() => stored, context, deps)]);
    expect(first).toBe(second);
    expect(first.message).toBe("Recurring Zevra summary sent.");
    await open(at(22, 9));
    await open(at(23, 9));
    expect(bridge.callsOf("velomar_zevra_email_send")).toHaveLength(1);
    expect(stored.lastSentAt).toBe(at(22, 8).toISOString());
    // One cadence after the late send: the Tuesday a week on is the send's own weekday.
    expect(stored.nextSendAt).toBe(at(29, 9).toISOString());
    expect(stored.scheduledWindow?.scheduleAt).toBe(at(29, 9).toISOString());
  });

  it("does nothing without recurring sends or recipients, and books only windows at most seven days away", async () => {
    stored = { ...stored, enabled: false };
    await open(at(16, 10));
    stored = { ...stored, enabled: true, recipients: [] };
    await open(at(16, 10));
    expect(bridge.calls).toHaveLength(0);

    stored = { ...stored, recipients: ["lead@example.com"], nextSendAt: at(30, 9).toISOString() };
    await open(at(16, 10));
    expect(bridge.calls).toHaveLength(0);
    await open(at(23, 10));
    expect(bridge.callsOf("velomar_zevra_email_schedule")).toHaveLength(1);
  });

  it("keeps one booking per window when the schedule is saved again, and gives every send now its own id", async () => {
    clock = at(16, 10);
    const draft = { subject: "Zevra · 2 projects", body: "Body" };
    const saved = await saveSchedule(stored, draft, context, deps);
    expect(saved.message).toMatch(/^Recurring schedule saved\. Next send Dec 21, 2026, 9:00\sAM$/);
    await saveSchedule({ ...stored, options: { ...stored.options, audience: "clients" } }, draft, context, deps);
    expect(service.bookings.size).toBe(1);

    const disabled = await saveSchedule({ ...stored, enabled: false }, draft, context, deps);
    expect(disabled.message).toBe("Schedule preferences saved (recurring disabled).");
    expect(stored.nextSendAt).toBeNull();

    expect((await sendNow(stored, draft, context, deps)).message).toBe("Zevra summary sent.");
    clock = at(16, 10, 1);
    await sendNow(stored, draft, context, deps);
    const ids = bridge
      .callsOf("velomar_zevra_email_send")
      .map((call) => (call.args.body as { requestId: string }).requestId);
    expect(new Set(ids).size).toBe(2);
    expect(bridge.callsOf("velomar_zevra_email_send")[0]!.args.body).toEqual({
      to: ["lead@example.com"],
      subject: "Zevra · 2 projects",
      body: "Body",
      requestId: `zevra:weekly_summary:clients:p1,p2:${at(16, 10).toISOString()}`,
    });
  });

  it("shows the command's sentence when a send fails and refuses to send without a section or a project", async () => {
    bridge.on("velomar_zevra_email_send", () => {
      throw "Please sign in again.";
    });
    const draft = { subject: "S", body: "B" };
    expect(await sendNow(stored, draft, context, deps)).toMatchObject({
      message: "Please sign in again.",
      tone: "error",
    });
    expect(
      (await sendNow({ ...stored, options: { ...stored.options, sections: [] } }, draft, context, deps)).message,
    ).toBe("Enable at least one content section.");
    expect((await sendNow(stored, draft, { projects: [], tasks: [] }, deps)).message).toBe(
      "Select at least one project before sending.",
    );
    expect((await saveSchedule(stored, draft, { projects: [], tasks: [] }, deps)).message).toBe(
      "Select at least one project before scheduling.",
    );
  });
});
