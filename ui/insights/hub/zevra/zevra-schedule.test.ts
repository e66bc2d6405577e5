// The summary e-mail's preferences, recipients and send times, in a zone
// west of UTC so weekdays and local hours differ from UTC's.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { zoneHooks } from "../../../workspace/insights/insight-fixtures";
import {
  effectiveProjectIds,
  nextSendTime,
  nextSendTimeAfterSend,
  normalizeZevraSchedule,
  parseRecipients,
  windowAfter,
  withCurrentSelection,
} from "./zevra-schedule";

// Local wall-clock times of December 2026, built once the zone is set;
// the 16th is a Wednesday.
const local = (day: number, hour: number, minute = 0) => new Date(2026, 11, day, hour, minute);

describe("next send time", () => {
  zoneHooks("America/Denver", { beforeAll, afterAll });
  it.each([
    ["weekly set on a Wednesday at 10:00 goes to Monday 09:00", "weekly", [16, 10], [21, 9]],
    ["weekly set on a Wednesday at 08:00 stays that day", "weekly", [16, 8], [16, 9]],
    ["biweekly set on a Wednesday at 08:00 is the same day at 09:00", "biweekly", [16, 8], [16, 9]],
    ["biweekly after 09:00 waits for next Wednesday", "biweekly", [16, 10], [23, 9]],
    ["daily after the time is tomorrow", "daily", [16, 9.5], [17, 9]],
  ] as const)("%s", (_name, cadence, [fromDay, fromHour], [day, hour]) => {
    expect(nextSendTime(cadence, "09:00", local(fromDay, Math.floor(fromHour), (fromHour % 1) * 60))).toEqual(
      local(day, hour),
    );
  });

  it("reads an unreadable time of day as 09:00", () => {
    expect(nextSendTime("daily", "soon", local(16, 8))).toEqual(local(16, 9));
    expect(nextSendTime("daily", "17:45", local(16, 8))).toEqual(local(16, 17, 45));
  });

  it("counts the time after a send from one cadence later", () => {
    expect(nextSendTimeAfterSend("daily", "09:00", local(16, 8))).toEqual(local(17, 9));
    expect(nextSendTimeAfterSend("weekly", "09:00", local(21, 8))).toEqual(local(28, 9));
  });

  it("puts the window after a sent one one cadence later, or the next one from now when that has passed too", () => {
    expect(windowAfter("biweekly", "09:00", local(16, 9), local(16, 12))).toEqual(local(30, 9));
    expect(windowAfter("weekly", "09:00", local(21, 9), local(22, 9))).toEqual(local(28, 9));
    expect(windowAfter("daily", "09:00", local(16, 9), local(20, 12))).toEqual(local(21, 9));
  });
});

describe("recipients", () => {
  it.each([
    [
      "case duplicates across a semicolon and a comma",
      "Ana@Example.com; bo@example.com, ana@example.com",
      ["Ana@Example.com", "bo@example.com"],
    ],
    ["line breaks and blanks", " a@x.io \n\n b@x.io ,, ", ["a@x.io", "b@x.io"]],
    [
      "more than ten",
      Array.from({ length: 12 }, (_, i) => `p${i}@x.io`).join(","),
      Array.from({ length: 10 }, (_, i) => `p${i}@x.io`),
    ],
  ])("%s", (_name, text, expected) => {
    expect(parseRecipients(text)).toEqual(expected);
  });
});

describe("stored record", () => {
  it("reads unreadable values as the defaults and keeps valid ones", () => {
    const record = normalizeZevraSchedule({
      cadence: "hourly",
      sendTimeLocal: "  ",
      enabled: "yes",
      recipients: ["a@x.io", 4],
      nextSendAt: " 2026-12-21T16:00:00.000Z ",
      options: { objective: "flag_risk", sections: ["intel", "nonsense"], length: "epic", allowEmojis: true },
      scheduledWindow: { scheduleAt: "2026-12-21T16:00:00.000Z" },
    });
    expect(record).toMatchObject({
      cadence: "weekly",
      sendTimeLocal: "09:00",
      enabled: false,
      recipients: ["a@x.io"],
      nextSendAt: "2026-12-21T16:00:00.000Z",
      scheduledWindow: null,
      options: {
        objective: "flag_risk",
        sections: ["intel"],
        length: "standard",
        allowEmojis: true,
        tone: "professional",
      },
    });
    expect(normalizeZevraSchedule({ options: { sections: [] } }).options.sections).toEqual([
      "project_snapshot",
      "progress_since_last",
      "risks_watchlist",
      "recommendations",
      "intel",
    ]);
  });

  it("follows the project list unless the selection was chosen", () => {
    const base = normalizeZevraSchedule({ selectedProjectIds: ["p1", "gone"] });
    expect(withCurrentSelection(base, ["p1", "p2"]).selectedProjectIds).toEqual(["p1", "p2"]);
    expect(withCurrentSelection({ ...base, explicitProjectSelection: true }, ["p1", "p2"]).selectedProjectIds).toEqual([
      "p1",
    ]);
    expect(effectiveProjectIds({ selectedProjectIds: ["gone"] }, ["p1", "p2"])).toEqual(["p1", "p2"]);
  });
});
