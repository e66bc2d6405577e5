// Where a dropped or new work item goes in sortOrder. A drop takes the midpoint
// of its neighbours (or a neighbour +/- 1024, or 0 in an empty column). Repeated
// drops into one gap run out of float precision; once the midpoint equals a
// neighbour the column is renumbered in steps of 1024 so order stays stable.
export const sortOrderStep = 1024;

export interface Ordered {
  id: string;
  sortOrder: number;
}

export interface DropPlan {
  // The dragged item's new sortOrder.
  sortOrder: number;
  // Other items of the column whose sortOrder must change first (renumbering).
  renumbered: Ordered[];
}

// `column` is the target column in order, without the dragged item; `index` is
// where the dragged item lands in it.
export function planDrop(column: readonly Ordered[], index: number, draggedId: string): DropPlan {
  const before = column[index - 1];
  const after = column[index];
  if (!before && !after) return { sortOrder: 0, renumbered: [] };
  if (!before) return { sortOrder: after!.sortOrder - sortOrderStep, renumbered: [] };
  if (!after) return { sortOrder: before.sortOrder + sortOrderStep, renumbered: [] };
  const midpoint = (before.sortOrder + after.sortOrder) / 2;
  if (midpoint > before.sortOrder && midpoint < after.sortOrder) return { sortOrder: midpoint, renumbered: [] };
  return renumberColumn(column, index, draggedId);
}

function renumberColumn(column: readonly Ordered[], index: number, draggedId: string): DropPlan {
  const order = [...column.slice(0, index), { id: draggedId, sortOrder: NaN }, ...column.slice(index)];
  const renumbered: Ordered[] = [];
  let sortOrder = 0;
  order.forEach((item, position) => {
    const next = position * sortOrderStep;
    if (item.id === draggedId) sortOrder = next;
    else if (item.sortOrder !== next) renumbered.push({ id: item.id, sortOrder: next });
  });
  return { sortOrder, renumbered };
}

// A new item goes after every existing one.
export function nextSortOrder(items: readonly Pick<Ordered, "sortOrder">[]): number {
  const finite = items.map((item) => item.sortOrder).filter(Number.isFinite);
  return finite.length === 0 ? 0 : Math.max(...finite) + sortOrderStep;
}

// The table's row drag: the dragged item moves to the target's position and
// every item whose index differs from its sortOrder takes its index.
export function planRowMove(items: readonly Ordered[], draggedId: string, targetId: string): Ordered[] {
  const from = items.findIndex((item) => item.id === draggedId);
  const to = items.findIndex((item) => item.id === targetId);
  if (from < 0 || to < 0 || from === to) return [];
  const moved = [...items];
  const [dragged] = moved.splice(from, 1);
  moved.splice(to, 0, dragged!);
  return moved.flatMap((item, index) => (item.sortOrder === index ? [] : [{ id: item.id, sortOrder: index }]));
}
