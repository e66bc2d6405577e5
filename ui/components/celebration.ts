// The momentum mode's celebrations as they travel in their window event: level
// ups, streak milestones, rewards and new reports become short toasts; a
// completed mission with the "mission_modal" presentation becomes a dialog.
export const celebrationEvent = "tavorin:gamification:celebration";
export const celebrationLifetimeMs = 4_200;

export interface Celebration {
  id: string;
  title: string;
  body?: string;
  tone?: string;
  presentation?: string;
  awardedXp?: number;
  missionTitle?: string;
  missionDifficulty?: string;
}

const isRecord = (item: unknown): item is Record<string, unknown> => typeof item === "object" && item !== null;

export function isMissionDialog(item: Celebration): boolean {
  return item.presentation === "mission_modal";
}

export function celebrationToasts(detail: unknown): Celebration[] {
  if (!Array.isArray(detail)) return [];
  return detail.filter(
    (item): item is Celebration =>
      isRecord(item) &&
      typeof item.id === "string" &&
      typeof item.title === "string" &&
      item.presentation !== "mission_modal",
  );
}

export function missionDialogs(detail: unknown): Celebration[] {
  if (!Array.isArray(detail)) return [];
  return detail.filter(
    (item): item is Celebration =>
      isRecord(item) && typeof item.id === "string" && item.presentation === "mission_modal",
  );
}

export function dispatchCelebrations(items: Celebration[]): void {
  if (typeof window === "undefined" || items.length === 0) return;
  window.dispatchEvent(new CustomEvent<Celebration[]>(celebrationEvent, { detail: items }));
}
