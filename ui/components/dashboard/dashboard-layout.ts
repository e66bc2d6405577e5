// The layout of a dashboard of card stacks: each stack has a width in grid
// columns, a height in 16-pixel rows and its cards in rotation order. A
// dashboard (the home page, a project's overview) supplies its template ids,
// its default layout, id prefixes and optional readers of older stored shapes;
// everything read or written passes through `normalizeDashboardLayout`. Each
// dashboard may bring its own span limits; the home page's are the default.
import { createId, isPlainObject, readStoredText, storeText } from "../../data";

export interface DashboardCard {
  id: string;
  templateId: string;
}

export interface DashboardStack {
  id: string;
  columnSpan: number;
  rowSpan: number;
  cards: DashboardCard[];
}

export interface DashboardSizeLimits {
  defaultColumnSpan: number;
  defaultRowSpan: number;
  minColumnSpan: number;
  maxColumnSpan: number;
  minRowSpan: number;
  maxRowSpan: number;
}

export const dashboardSizeLimits: DashboardSizeLimits = {
  defaultColumnSpan: 6,
  defaultRowSpan: 12,
  minColumnSpan: 4,
  maxColumnSpan: 12,
  minRowSpan: 9,
  maxRowSpan: 22,
};

export interface DashboardLayoutConfig {
  storageKey: string;
  stackIdPrefix: string;
  cardIdPrefix: string;
  // The character of a template id that becomes a hyphen in new card ids
  // (its first occurrence only); ":" unless given.
  cardIdSeparator?: string;
  sizeLimits?: DashboardSizeLimits;
  // A stored empty list is an empty dashboard rather than a missing layout.
  keepsEmptyLayout?: boolean;
  // Told of a local-storage failure; the page carries on either way.
  onStorageError?(error: unknown): void;
  isValidTemplate(templateId: string): boolean;
  // Built once per page load, so its ids stay the same until a reload.
  defaultLayout(): DashboardStack[];
  // Reads an array of older descriptors (objects without `cards`).
  readLegacy?(descriptors: readonly Record<string, unknown>[]): DashboardStack[];
  // A stored layout of this shape is replaced by the current default.
  isRetiredDefault?(layout: readonly DashboardStack[]): boolean;
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

export const clampColumnSpan = (value: number, limits: DashboardSizeLimits = dashboardSizeLimits) =>
  clamp(value, limits.minColumnSpan, limits.maxColumnSpan);
export const clampRowSpan = (value: number, limits: DashboardSizeLimits = dashboardSizeLimits) =>
  clamp(value, limits.minRowSpan, limits.maxRowSpan);

// A number is rounded, anything else takes the default; then the limits hold.
export function readSpan(value: unknown, fallback: number, clampSpan: (span: number) => number): number {
  return clampSpan(typeof value === "number" && Number.isFinite(value) ? Math.round(value) : fallback);
}

const nonBlank = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";

// The template id with its first separator turned into a hyphen.
export const createDashboardCardId = (
  config: Pick<DashboardLayoutConfig, "cardIdPrefix" | "cardIdSeparator">,
  templateId: string,
) => createId(`${config.cardIdPrefix}-${templateId.replace(config.cardIdSeparator ?? ":", "-")}`);
export const createDashboardStackId = (config: Pick<DashboardLayoutConfig, "stackIdPrefix">) =>
  createId(config.stackIdPrefix);

function readStack(value: Record<string, unknown>, config: DashboardLayoutConfig): DashboardStack | null {
  const cards = (Array.isArray(value.cards) ? value.cards : [])
    .filter(isPlainObject)
    .filter((card) => typeof card.templateId === "string" && config.isValidTemplate(card.templateId))
    .map((card) => ({
      id: nonBlank(card.id) ? card.id : createDashboardCardId(config, card.templateId as string),
      templateId: card.templateId as string,
    }));
  if (cards.length === 0) return null;
  const limits = config.sizeLimits ?? dashboardSizeLimits;
  return {
    id: nonBlank(value.id) ? value.id : createDashboardStackId(config),
    columnSpan: readSpan(value.columnSpan, limits.defaultColumnSpan, (span) => clampColumnSpan(span, limits)),
    rowSpan: readSpan(value.rowSpan, limits.defaultRowSpan, (span) => clampRowSpan(span, limits)),
    cards,
  };
}

export function normalizeDashboardLayout(value: unknown, config: DashboardLayoutConfig): DashboardStack[] {
  if (!Array.isArray(value)) return config.defaultLayout();
  if (value.length === 0 && config.keepsEmptyLayout) return [];
  const objects = value.filter(isPlainObject);
  if (value.every((element) => isPlainObject(element) && !("cards" in element))) {
    const legacy = config.readLegacy?.(objects) ?? [];
    return legacy.length > 0 ? legacy : config.defaultLayout();
  }
  const stacks = objects.map((element) => readStack(element, config)).filter((stack) => stack !== null);
  if (stacks.length === 0 || config.isRetiredDefault?.(stacks)) return config.defaultLayout();
  return stacks;
}

export function readDashboardLayout(config: DashboardLayoutConfig): DashboardStack[] {
  const stored = readStoredText(config.storageKey);
  if (stored === null) return config.defaultLayout();
  try {
    return normalizeDashboardLayout(JSON.parse(stored), config);
  } catch (error) {
    config.onStorageError?.(error);
    return config.defaultLayout();
  }
}

// Storage errors (no storage, quota) are ignored: the page keeps its layout.
export function writeDashboardLayout(config: DashboardLayoutConfig, layout: readonly DashboardStack[]): void {
  const written = storeText(config.storageKey, JSON.stringify(normalizeDashboardLayout(layout, config)));
  // The layout stays as shown; it is written again after the next change.
  if (!written.stored) config.onStorageError?.(written.error);
}

export function sameDashboardLayout(left: readonly DashboardStack[], right: readonly DashboardStack[]): boolean {
  return (
    left.length === right.length &&
    left.every((stack, index) => {
      const other = right[index]!;
      return (
        stack.id === other.id &&
        stack.columnSpan === other.columnSpan &&
        stack.rowSpan === other.rowSpan &&
        stack.cards.length === other.cards.length &&
        stack.cards.every(
          (card, cardIndex) =>
            card.id === other.cards[cardIndex]!.id && card.templateId === other.cards[cardIndex]!.templateId,
        )
      );
    })
  );
}

// Moves the dragged stack to the target's index; the others shift.
export function moveDashboardStack(
  layout: readonly DashboardStack[],
  draggedId: string,
  targetId: string,
): DashboardStack[] {
  const from = layout.findIndex((stack) => stack.id === draggedId);
  const to = layout.findIndex((stack) => stack.id === targetId);
  if (from < 0 || to < 0 || from === to) return layout as DashboardStack[];
  const next = [...layout];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved!);
  return next;
}

export function moveDashboardCard(stack: DashboardStack, cardId: string, direction: "up" | "down"): DashboardStack {
  const from = stack.cards.findIndex((card) => card.id === cardId);
  const to = direction === "up" ? from - 1 : from + 1;
  if (from < 0 || to < 0 || to >= stack.cards.length) return stack;
  const cards = [...stack.cards];
  [cards[from], cards[to]] = [cards[to]!, cards[from]!];
  return { ...stack, cards };
}
