// Which projects' insight stores changed. Every insight event names its
// project, so a reader of one project's counts is woken only by that
// project's events: a review in one project recounts that project alone, not
// every project in the tree. A change from another window (the `storage`
// event) or an event without a project wakes every reader.
import { useSyncExternalStore } from "react";

const versions = new Map<string, number>();
let everyProject = 0;
let tick = 0;
const listeners = new Set<() => void>();
let watchedEvents: readonly string[] = [];

const notify = () => {
  tick += 1;
  for (const listener of [...listeners]) listener();
};

function onInsightEvent(event: Event) {
  const projectId = (event as CustomEvent<{ projectId?: unknown } | null>).detail?.projectId;
  if (typeof projectId === "string" && projectId) versions.set(projectId, (versions.get(projectId) ?? 0) + 1);
  else everyProject += 1;
  notify();
}

function onOtherWindow() {
  everyProject += 1;
  notify();
}

// Listens to `events` (the insight change events) once for the whole window.
export function watchInsightEvents(events: readonly string[]): void {
  if (typeof window === "undefined") return;
  for (const name of events) {
    if (watchedEvents.includes(name)) continue;
    window.addEventListener(name, onInsightEvent);
  }
  if (!watchedEvents.length) window.addEventListener("storage", onOtherWindow);
  watchedEvents = [...new Set([...watchedEvents, ...events])];
}

// A text that changes whenever the project's insight stores may have changed.
export const insightVersionOf = (projectId: string) => `${everyProject}:${versions.get(projectId) ?? 0}`;

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function useProjectInsightVersion(projectId: string): string {
  return useSyncExternalStore(
    subscribe,
    () => insightVersionOf(projectId),
    () => "0:0",
  );
}

// A number that changes on any project's insight change.
export function useAnyInsightVersion(): number {
  return useSyncExternalStore(
    subscribe,
    () => tick,
    () => 0,
  );
}
