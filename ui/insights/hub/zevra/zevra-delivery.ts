// Sending the summary e-mail now, saving its recurring schedule, and the
// automatic check that keeps the schedule moving each time the card is shown
// while signed in and online.
//
// Every send window has its own request id (the selection's id and the
// window's time, or the instant of a send now), the same on every booking of
// that window: the service then neither drops next week's e-mail as a repeat
// of this week's nor books a second copy each time the card is shown. Once the
// service has accepted a window, reaching its time only moves the schedule on;
// the service sends that e-mail itself.
import type { Project, Task } from "../../../data";
import { buildZevraDraft, projectSummaryOf, type ZevraDraft } from "./zevra-draft";
import {
  effectiveProjectIds,
  nextSendTime,
  nextSendTimeAfterSend,
  windowAfter,
  withCurrentSelection,
  type ZevraEmailSchedule,
} from "./zevra-schedule";

export interface ZevraSendBody {
  to: string[];
  subject: string;
  body: string;
  requestId: string;
}

export interface ZevraScheduleBody extends ZevraSendBody {
  scheduleAt: string;
}

export interface ZevraCommands {
  send: (body: ZevraSendBody) => Promise<unknown>;
  schedule: (body: ZevraScheduleBody) => Promise<unknown>;
}

export interface ZevraContext {
  projects: readonly Project[];
  tasks: readonly Task[];
}

export interface ZevraDeliveryDeps {
  commands: ZevraCommands;
  // Stores the whole record and answers it as stored.
  save: (record: ZevraEmailSchedule) => ZevraEmailSchedule;
  now: () => Date;
}

export interface ZevraOutcome {
  record: ZevraEmailSchedule;
  message: string | null;
  tone: "success" | "error" | "info";
}

const lookAheadMs = 604_800_000;
const messageOf = (error: unknown, fallback: string) =>
  error instanceof Error && error.message ? error.message : typeof error === "string" && error ? error : fallback;

const projectIdsOf = (context: ZevraContext) => context.projects.map((project) => project.id);

export function requestIdOf(record: ZevraEmailSchedule, context: ZevraContext, at: string): string {
  const ids = effectiveProjectIds(record, projectIdsOf(context));
  return `zevra:${record.options.objective}:${record.options.audience}:${ids.join(",")}:${at}`;
}

// The id a booking of the window at `at` goes under: the accepted booking's
// own when it is that window, so a change of options keeps the one booking.
const windowRequestId = (record: ZevraEmailSchedule, context: ZevraContext, at: string) =>
  record.scheduledWindow?.scheduleAt === at ? record.scheduledWindow.requestId : requestIdOf(record, context, at);

export function draftOf(record: ZevraEmailSchedule, context: ZevraContext, now: Date): ZevraDraft {
  const ids = new Set(effectiveProjectIds(record, projectIdsOf(context)));
  const summaries = context.projects
    .filter((project) => ids.has(project.id))
    .map((project) => projectSummaryOf(project, context.tasks, now));
  return buildZevraDraft(summaries, record.options, now);
}

async function book(
  record: ZevraEmailSchedule,
  context: ZevraContext,
  draft: ZevraDraft,
  at: string,
  deps: ZevraDeliveryDeps,
) {
  const requestId = windowRequestId(record, context, at);
  await deps.commands.schedule({
    to: record.recipients,
    subject: draft.subject,
    body: draft.body,
    scheduleAt: at,
    requestId,
  });
  return deps.save({ ...record, scheduledWindow: { scheduleAt: at, requestId } });
}

// "Send now" with the dialog's preferences and its (possibly edited) text.
export async function sendNow(
  prefs: ZevraEmailSchedule,
  draft: ZevraDraft,
  context: ZevraContext,
  deps: ZevraDeliveryDeps,
): Promise<ZevraOutcome> {
  if (effectiveProjectIds(prefs, projectIdsOf(context)).length === 0) {
    return { record: prefs, message: "Select at least one project before sending.", tone: "error" };
  }
  if (prefs.options.sections.length === 0)
    return { record: prefs, message: "Enable at least one content section.", tone: "error" };
  const record = deps.save(prefs);
  const at = deps.now().toISOString();
  try {
    await deps.commands.send({
      to: record.recipients,
      subject: draft.subject,
      body: draft.body,
      requestId: requestIdOf(record, context, at),
    });
    return { record, message: "Zevra summary sent.", tone: "success" };
  } catch (error) {
    return { record, message: messageOf(error, "Send failed."), tone: "error" };
  }
}

const localTimeText = (iso: string) =>
  new Date(iso).toLocaleString("en-US", {
    month: "short",
    day: "numeric",
    year: "numeric",
    hour: "numeric",
    minute: "2-digit",
  });

// "Save schedule": the preferences with the next send time when recurring is
// on, and that window booked with the dialog's text.
export async function saveSchedule(
  prefs: ZevraEmailSchedule,
  draft: ZevraDraft,
  context: ZevraContext,
  deps: ZevraDeliveryDeps,
): Promise<ZevraOutcome> {
  if (effectiveProjectIds(prefs, projectIdsOf(context)).length === 0) {
    return { record: prefs, message: "Select at least one project before scheduling.", tone: "error" };
  }
  const next = nextSendTime(prefs.cadence, prefs.sendTimeLocal, deps.now()).toISOString();
  const record = deps.save({ ...prefs, nextSendAt: prefs.enabled ? next : null });
  if (!record.enabled) return { record, message: "Schedule preferences saved (recurring disabled).", tone: "success" };
  try {
    const booked = await book(record, context, draft, next, deps);
    return { record: booked, message: `Recurring schedule saved. Next send ${localTimeText(next)}`, tone: "success" };
  } catch (error) {
    return { record, message: messageOf(error, "Schedule failed."), tone: "error" };
  }
}

// The automatic check. Failures leave the stored record as the last step that
// succeeded left it; they are not shown (the card was only looked at).
async function checkOnce(
  given: ZevraEmailSchedule,
  context: ZevraContext,
  deps: ZevraDeliveryDeps,
): Promise<ZevraOutcome> {
  const quiet = (record: ZevraEmailSchedule): ZevraOutcome => ({ record, message: null, tone: "info" });
  if (!given.enabled || given.recipients.length === 0 || context.projects.length === 0) return quiet(given);
  let record = given;
  const selected = withCurrentSelection(record, projectIdsOf(context));
  if (selected.selectedProjectIds.join("\n") !== record.selectedProjectIds.join("\n")) record = deps.save(selected);
  const now = deps.now();
  try {
    if (!record.nextSendAt) {
      const next = nextSendTime(record.cadence, record.sendTimeLocal, now).toISOString();
      record = deps.save({ ...record, nextSendAt: next });
      record = await book(record, context, draftOf(record, context, now), next, deps);
      return quiet(record);
    }
    const due = new Date(record.nextSendAt);
    if (Number.isNaN(due.getTime())) {
      record = deps.save({ ...record, nextSendAt: null });
      return quiet(record);
    }
    if (now.getTime() < due.getTime()) {
      if (due.getTime() - now.getTime() <= lookAheadMs)
        record = await book(record, context, draftOf(record, context, now), record.nextSendAt, deps);
      return quiet(record);
    }
    if (record.scheduledWindow?.scheduleAt === record.nextSendAt) {
      const next = windowAfter(record.cadence, record.sendTimeLocal, due, now).toISOString();
      record = deps.save({ ...record, lastSentAt: record.nextSendAt, nextSendAt: next });
      record = await book(record, context, draftOf(record, context, now), next, deps);
      return quiet(record);
    }
    const at = now.toISOString();
    const draft = draftOf(record, context, now);
    await deps.commands.send({
      to: record.recipients,
      subject: draft.subject,
      body: draft.body,
      requestId: requestIdOf(record, context, at),
    });
    const next = nextSendTimeAfterSend(record.cadence, record.sendTimeLocal, now).toISOString();
    record = deps.save({ ...record, lastSentAt: at, nextSendAt: next });
    const sent: ZevraOutcome = { record, message: "Recurring Zevra summary sent.", tone: "success" };
    try {
      sent.record = await book(record, context, draftOf(record, context, now), next, deps);
    } catch {
      // The next window is booked again on a later check.
    }
    return sent;
  } catch {
    return quiet(record);
  }
}

// One check at a time: the card shown twice in quick succession must not send
// one window's e-mail twice.
let running: Promise<ZevraOutcome> | null = null;

export function runZevraCheck(
  record: () => ZevraEmailSchedule,
  context: ZevraContext,
  deps: ZevraDeliveryDeps,
): Promise<ZevraOutcome> {
  if (running) return running;
  const started = checkOnce(record(), context, deps).finally(() => {
    running = null;
  });
  running = started;
  return started;
}
