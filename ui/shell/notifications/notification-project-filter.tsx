// The project filter of the notifications panel: "All Projects" or one
// project, chosen from a small list that closes on a choice or a press outside.
import { useEffect, useRef, useState } from "react";
import { Check, ChevronDown } from "lucide-react";
import type { Project } from "../../data";
import { cx } from "../../components";

export const allProjectsLabel = "All Projects";

export function NotificationProjectFilter({
  projects,
  filterId,
  disabled,
  onChange,
}: {
  projects: readonly Project[];
  filterId: string | null;
  disabled: boolean;
  onChange: (id: string | null) => void;
}) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const chosen = filterId ? projects.find((project) => project.id === filterId) : undefined;

  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [open]);

  const choose = (id: string | null) => {
    onChange(id);
    setOpen(false);
  };
  const option = (id: string | null, label: string, note?: string) => (
    <li key={id ?? "all"}>
      <button
        type="button"
        role="menuitemradio"
        aria-checked={filterId === id}
        className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm hover:bg-surface-muted"
        onClick={() => choose(id)}
      >
        <span className="min-w-0 flex-1 truncate text-fg">{label}</span>
        {note && <span className="text-xs text-fg-subtle">{note}</span>}
        <Check className={cx("size-3.5 text-accent", filterId !== id && "invisible")} aria-hidden />
      </button>
    </li>
  );

  return (
    <div ref={box} className="relative">
      <button
        type="button"
        aria-label="Filter notification projects"
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={disabled}
        className="flex h-8 w-full items-center gap-2 rounded-md border border-line bg-surface-muted px-2.5 text-sm text-fg hover:bg-surface-raised disabled:opacity-50"
        onClick={() => setOpen((value) => !value)}
      >
        <span className="min-w-0 flex-1 truncate text-left">
          {chosen?.name ?? (filterId ? "Project" : allProjectsLabel)}
        </span>
        <ChevronDown className="size-3.5 text-fg-subtle" aria-hidden />
      </button>
      {open && (
        <ul
          role="menu"
          className="absolute inset-x-0 top-9 z-20 max-h-64 overflow-y-auto rounded-lg border border-line bg-surface p-1 shadow-xl"
        >
          {option(null, allProjectsLabel, "All projects")}
          {projects.map((project) => option(project.id, project.name))}
        </ul>
      )}
    </div>
  );
}
