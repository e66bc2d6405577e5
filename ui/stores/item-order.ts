// The user's order of a project's frameworks and knowledge items, kept per
// project in local storage as one JSON object from project id to id list. The
// planning and knowledge pages write it when the user reorders; the project
// tree follows it and listens for the change events.
import { shellWindowEvents, uiPreferenceKeys, type UiPreferenceKey } from "./ui-preferences";

function readOrderMap(key: UiPreferenceKey): Record<string, unknown> {
  try {
    const text = window.localStorage.getItem(key);
    if (text === null) return {};
    const parsed: unknown = JSON.parse(text);
    return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}

function readOrder(key: UiPreferenceKey, projectId: string): string[] {
  const list = readOrderMap(key)[projectId];
  return Array.isArray(list) ? list.filter((id): id is string => typeof id === "string") : [];
}

// A damaged stored text counts as an empty object, so the new order is still
// stored and announced.
function writeOrder(key: UiPreferenceKey, event: string, field: string, projectId: string, ids: readonly string[]): void {
  try {
    const map = readOrderMap(key);
    map[projectId] = [...ids];
    window.localStorage.setItem(key, JSON.stringify(map));
  } catch {
    return;
  }
  window.dispatchEvent(new CustomEvent(event, { detail: { [field]: [...ids], projectId } }));
}

// A deleted project's saved knowledge order goes with it; the planning order
// belongs to the planning pages, which remove their own.
export function removeKnowledgeItemOrder(projectId: string): void {
  try {
    const map = readOrderMap(uiPreferenceKeys.knowledgeItemOrder);
    if (!Object.hasOwn(map, projectId)) return;
    delete map[projectId];
    window.localStorage.setItem(uiPreferenceKeys.knowledgeItemOrder, JSON.stringify(map));
  } catch {
    // Storage that cannot be written keeps an order no project uses.
  }
}

export const readPlanningFrameworkOrder = (projectId: string) => readOrder(uiPreferenceKeys.planningFrameworkOrder, projectId);
export const readKnowledgeItemOrder = (projectId: string) => readOrder(uiPreferenceKeys.knowledgeItemOrder, projectId);

export const writePlanningFrameworkOrder = (projectId: string, ids: readonly string[]) =>
  writeOrder(uiPreferenceKeys.planningFrameworkOrder, shellWindowEvents.planningFrameworkOrderChanged, "orderIds", projectId, ids);
export const writeKnowledgeItemOrder = (projectId: string, keys: readonly string[]) =>
  writeOrder(uiPreferenceKeys.knowledgeItemOrder, shellWindowEvents.knowledgeItemOrderChanged, "orderKeys", projectId, keys);

// The stored ids still present, in stored order and each once, then the other
// items in their given order.
export function applyStoredOrder<T>(items: readonly T[], stored: readonly string[], idOf: (item: T) => string): T[] {
  const byId = new Map(items.map((item) => [idOf(item), item]));
  const placed = new Set<string>();
  const ordered: T[] = [];
  for (const id of stored) {
    const item = byId.get(id);
    if (item !== undefined && !placed.has(id)) {
      placed.add(id);
      ordered.push(item);
    }
  }
  for (const item of items) if (!placed.has(idOf(item))) ordered.push(item);
  return ordered;
}

// A count typed into a settings field: rounded and kept within 1 to 10; text
// that is no number gives 1.
export function clampCountInput(text: string): number {
  const value = Number(text.trim());
  if (text.trim() === "" || !Number.isFinite(value)) return 1;
  return Math.min(10, Math.max(1, Math.round(value)));
}
