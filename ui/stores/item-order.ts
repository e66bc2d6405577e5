// The user's order of a project's frameworks and knowledge items, kept per
// project in local storage as one JSON object from project id to id list. The
// planning and knowledge pages write it when the user reorders; the project
// tree and the pages follow it through the stored value's hook.
import { useMemo } from "react";
import { isPlainObject, readStoredJson, useStoredText, writeStoredJson } from "../data";
import { uiPreferenceKeys, type UiPreferenceKey } from "./ui-preferences";

type OrderKey = typeof uiPreferenceKeys.planningFrameworkOrder | typeof uiPreferenceKeys.knowledgeItemOrder;

function orderMapOf(stored: unknown): Record<string, unknown> {
  return isPlainObject(stored) ? { ...stored } : {};
}

function orderOf(map: Record<string, unknown>, projectId: string): string[] {
  const list = map[projectId];
  return Array.isArray(list) ? list.filter((id): id is string => typeof id === "string") : [];
}

const readOrder = (key: UiPreferenceKey, projectId: string) => orderOf(orderMapOf(readStoredJson(key)), projectId);

// A damaged stored text counts as an empty object, so the new order is still
// stored.
function writeOrder(key: OrderKey, projectId: string, ids: readonly string[]): void {
  const map = orderMapOf(readStoredJson(key));
  map[projectId] = [...ids];
  writeStoredJson(key, map);
}

function removeOrder(key: OrderKey, projectId: string): void {
  const map = orderMapOf(readStoredJson(key));
  if (!Object.hasOwn(map, projectId)) return;
  delete map[projectId];
  // Storage that cannot be written keeps an order no project uses.
  writeStoredJson(key, map);
}

// The project's stored order, kept current with every write.
function useStoredOrder(key: OrderKey, projectId: string): string[] {
  const text = useStoredText(key);
  return useMemo(() => {
    if (text === null) return [];
    try {
      return orderOf(orderMapOf(JSON.parse(text)), projectId);
    } catch {
      return [];
    }
  }, [text, projectId]);
}

export const readPlanningFrameworkOrder = (projectId: string) =>
  readOrder(uiPreferenceKeys.planningFrameworkOrder, projectId);
export const readKnowledgeItemOrder = (projectId: string) => readOrder(uiPreferenceKeys.knowledgeItemOrder, projectId);
export const usePlanningFrameworkOrder = (projectId: string) =>
  useStoredOrder(uiPreferenceKeys.planningFrameworkOrder, projectId);
export const useKnowledgeItemOrder = (projectId: string) =>
  useStoredOrder(uiPreferenceKeys.knowledgeItemOrder, projectId);

export const writePlanningFrameworkOrder = (projectId: string, ids: readonly string[]) =>
  writeOrder(uiPreferenceKeys.planningFrameworkOrder, projectId, ids);
export const writeKnowledgeItemOrder = (projectId: string, keys: readonly string[]) =>
  writeOrder(uiPreferenceKeys.knowledgeItemOrder, projectId, keys);

// A deleted project's saved orders go with it.
export const removePlanningFrameworkOrder = (projectId: string) =>
  removeOrder(uiPreferenceKeys.planningFrameworkOrder, projectId);
export const removeKnowledgeItemOrder = (projectId: string) =>
  removeOrder(uiPreferenceKeys.knowledgeItemOrder, projectId);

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
