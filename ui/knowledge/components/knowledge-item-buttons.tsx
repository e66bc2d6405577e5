// The icon buttons of one knowledge item, in its list row and in its view:
// open in a new tab, pin or unpin in the Waypoints and, where the view has
// no button of its own for it, remove.
import { ExternalLink, Pin, PinOff, Trash2 } from "lucide-react";
import { cx } from "../../components";
import type { KnowledgeItem } from "../services/knowledge-items";
import type { useKnowledgeItemActions } from "../hooks/knowledge-item-actions";

type Item = Pick<KnowledgeItem, "id" | "itemType" | "name">;

export function KnowledgeItemButtons({
  item,
  actions,
  onRemove,
  removeLabel,
  className,
}: {
  item: Item;
  actions: ReturnType<typeof useKnowledgeItemActions>;
  onRemove?: () => void;
  removeLabel?: string;
  className?: string;
}) {
  const pinned = actions.isPinned(item);
  const tool = "rounded p-1 text-fg-muted hover:bg-surface-muted hover:text-fg";
  return (
    <div className={cx("flex items-center gap-0.5", className)}>
      <button
        type="button"
        className={tool}
        title="Open in new tab"
        aria-label={`Open ${item.name} in new tab`}
        onClick={() => actions.openInNewTab(item)}
      >
        <ExternalLink size={14} />
      </button>
      <button
        type="button"
        className={cx(tool, pinned && "text-accent")}
        title={pinned ? "Unpin from Waypoints" : "Pin to Waypoints"}
        aria-label={`${pinned ? "Unpin" : "Pin"} ${item.name} ${pinned ? "from" : "to"} Waypoints`}
        aria-pressed={pinned}
        onClick={() => void actions.togglePin(item)}
      >
        {pinned ? <PinOff size={14} /> : <Pin size={14} />}
      </button>
      {onRemove && (
        <button
          type="button"
          className={tool}
          title={removeLabel}
          aria-label={`${removeLabel ?? "Remove"} ${item.name}`}
          onClick={onRemove}
        >
          <Trash2 size={14} />
        </button>
      )}
    </div>
  );
}
