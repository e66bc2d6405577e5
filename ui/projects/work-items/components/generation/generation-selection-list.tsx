// A checkbox list of optional generation context (narratives, documents or
// existing items) with its count and the select-all and clear actions.
import type { SelectableSource } from "../../hooks/use-generation-sources";

export interface GenerationSelectionListProps {
  title: string;
  items: SelectableSource[];
  selected: ReadonlySet<string>;
  loading: boolean;
  emptyText: string;
  onChange: (selected: Set<string>) => void;
}

export function GenerationSelectionList({
  title,
  items,
  selected,
  loading,
  emptyText,
  onChange,
}: GenerationSelectionListProps) {
  const count = items.filter((item) => selected.has(item.id)).length;
  const toggle = (id: string, on: boolean) => {
    const next = new Set(selected);
    if (on) next.add(id);
    else next.delete(id);
    onChange(next);
  };
  return (
    <fieldset className="min-w-0 rounded-lg border border-line p-3" aria-label={title}>
      <legend className="px-1 text-sm font-semibold text-fg">{title}</legend>
      <div className="mb-2 flex items-center gap-3">
        <span className="flex-1 text-xs text-fg-muted">{count} selected</span>
        <button
          type="button"
          className="text-xs text-accent hover:underline disabled:opacity-50"
          disabled={items.length === 0}
          onClick={() => onChange(new Set(items.map((i) => i.id)))}
        >
          Select all
        </button>
        <button
          type="button"
          className="text-xs text-accent hover:underline disabled:opacity-50"
          disabled={count === 0}
          onClick={() => onChange(new Set())}
        >
          Clear
        </button>
      </div>
      {loading ? (
        <p className="text-xs text-fg-muted">Loading selections...</p>
      ) : items.length === 0 ? (
        <p className="text-xs text-fg-muted">{emptyText}</p>
      ) : (
        <ul className="max-h-40 space-y-1 overflow-y-auto pr-1">
          {items.map((item) => (
            <li key={item.id}>
              <label className="flex cursor-pointer gap-2 rounded px-1 py-1 hover:bg-surface-muted">
                <input
                  type="checkbox"
                  className="mt-0.5"
                  checked={selected.has(item.id)}
                  onChange={(event) => toggle(item.id, event.target.checked)}
                />
                <span className="min-w-0">
                  <span className="block truncate text-sm text-fg">{item.title}</span>
                  <span className="line-clamp-2 text-xs text-fg-muted">
                    {item.detail.trim() || "No summary available."}
                  </span>
                </span>
              </label>
            </li>
          ))}
        </ul>
      )}
    </fieldset>
  );
}
