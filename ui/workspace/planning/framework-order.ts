// The order in which a project's frameworks are shown, kept in browser storage
// as one object from project id to the list of its framework ids. The stored
// list is advice: it is always reconciled with the frameworks that exist, so a
// deleted framework drops out and a new one goes last.
import { storageKeys } from "../../data";
import {
  readPlanningFrameworkOrder,
  removePlanningFrameworkOrder,
  usePlanningFrameworkOrder,
  writePlanningFrameworkOrder,
} from "../../stores";
import type { ProjectFramework } from "./planning-types";

export const frameworkOrderStorageKey = storageKeys.planningFrameworkOrder;

// A value that is not a list (an older or hand-edited one) reads as no order;
// entries that are not ids are skipped.
export const readFrameworkOrder = readPlanningFrameworkOrder;
export const useFrameworkOrder = usePlanningFrameworkOrder;
export const writeFrameworkOrder = writePlanningFrameworkOrder;
// Forgets a deleted project's order.
export const removeFrameworkOrder = removePlanningFrameworkOrder;

// Saved ids that still exist, in saved order and each once, then the others in
// the order given (oldest first, as the data layer lists them).
export function reconcileFrameworkOrder(
  savedIds: readonly string[],
  frameworks: readonly ProjectFramework[],
): string[] {
  const present = frameworks.map((framework) => framework.instance.id);
  const known = new Set(present);
  const kept = new Set<string>();
  for (const id of savedIds) if (known.has(id)) kept.add(id);
  return [...kept, ...present.filter((id) => !kept.has(id))];
}

export function orderFrameworks(
  frameworks: readonly ProjectFramework[],
  savedIds: readonly string[],
): ProjectFramework[] {
  const byId = new Map(frameworks.map((framework) => [framework.instance.id, framework]));
  return reconcileFrameworkOrder(savedIds, frameworks).map((id) => byId.get(id)!);
}
