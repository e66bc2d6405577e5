// How a drag over the waypoint tree picks its drop target: over a folder's row
// or its open contents the item goes into that folder; over any other entry it
// goes before or after it, by which half the dragged item's centre is in.
import { pointerWithin, type CollisionDetection, type DragMoveEvent } from "@dnd-kit/core";
import type { WaypointMoveTarget } from "../../data";

export const dropIntoPrefix = "waypoint-drop-into:";
export const folderChildrenPrefix = "waypoint-folder-children:";
export const entryDropPrefix = "waypoint-entry:";

// Of the targets under the pointer, the smallest: a row inside an open folder
// wins over the folder's contents area around it.
export const innermostTarget: CollisionDetection = (args) => {
  const hits = pointerWithin(args);
  const area = (id: string | number) => {
    const rect = args.droppableRects.get(id);
    return rect ? rect.width * rect.height : Number.POSITIVE_INFINITY;
  };
  return [...hits].sort((a, b) => area(a.id) - area(b.id)).slice(0, 1);
};

export function dropTargetOf(event: Pick<DragMoveEvent, "active" | "over">): WaypointMoveTarget | null {
  const { active, over } = event;
  if (!over) return null;
  const overId = String(over.id);
  const draggedId = String(active.id);
  for (const prefix of [dropIntoPrefix, folderChildrenPrefix]) {
    if (overId.startsWith(prefix)) {
      const folderId = overId.slice(prefix.length);
      return draggedId === `waypoint-folder:${folderId}` ? null : { type: "into-folder", folderId };
    }
  }
  if (!overId.startsWith(entryDropPrefix)) return null;
  const targetId = overId.slice(entryDropPrefix.length);
  if (targetId === draggedId) return null;
  const dragged = active.rect.current.translated;
  const centre = dragged ? dragged.top + dragged.height / 2 : 0;
  return { type: centre < over.rect.top + over.rect.height / 2 ? "before" : "after", targetId };
}
