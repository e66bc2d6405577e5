// The "Navigation Pane" category of the settings page: the order of the
// sidebar's sections, of a project's folders and of the insight panels, what
// the collapsed project list keeps, and how many recent pages show. It edits
// only the page's unsaved copy; the page's Save and Reset apply to it.
import { useId, useState, type ReactNode } from "react";
import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import {
  SortableContext,
  arrayMove,
  sortableKeyboardCoordinates,
  useSortable,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVertical } from "lucide-react";
import { Card, cx } from "../../components";
import type { InsightPanel, NavigationPaneSettings, ProjectFolder, SidebarSection } from "../../data";
import { clampCountInput } from "../../stores/item-order";

interface Described {
  label: string;
  description: string;
}

const sectionTexts: Record<SidebarSection, Described> = {
  controls: { label: "Controls", description: "Search, New Chat, Insights, and History shortcuts." },
  waypoints: { label: "Waypoints", description: "Starred projects, pinned pages, and folders for quick access." },
  projects: { label: "Projects", description: "Project cards and project actions." },
  recents: { label: "Recents", description: "Recently visited pages and workspaces." },
};

const folderTexts: Record<ProjectFolder, Described> = {
  planning: { label: "Strategy", description: "Frameworks and strategy workstreams." },
  knowledge: { label: "Knowledge Base", description: "Notes, documents, and reference material." },
  actions: { label: "Artifacts", description: "Action items and generated deliverables." },
  insights: { label: "Insights", description: "Project-specific progress, news, trends, and recommendations." },
};

const panelTexts: Record<InsightPanel, Described> = {
  progress: { label: "Progress", description: "High-level status and milestones." },
  "news-feed": { label: "News Feed", description: "Recent updates and notable events." },
  trends: { label: "Trends & Analysis", description: "Patterns and directional signals." },
  recommendations: { label: "Recommendations", description: "Suggested next steps and focus areas." },
};

// The list after dropping `activeId` onto `overId`; unchanged for a drop onto
// itself or outside.
export function reorderedList<T extends string>(list: readonly T[], activeId: string, overId: string | null): T[] {
  const from = list.indexOf(activeId as T);
  const to = overId === null ? -1 : list.indexOf(overId as T);
  if (from < 0 || to < 0 || from === to) return [...list];
  return arrayMove([...list], from, to);
}

function SortableRow({ id, texts }: { id: string; texts: Described }) {
  const sortable = useSortable({ id });
  return (
    <li
      ref={sortable.setNodeRef}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
      className={cx(
        "flex items-center gap-3 rounded-lg border border-line bg-surface px-3 py-2",
        sortable.isDragging && "relative z-10 shadow-lg",
      )}
    >
      <button
        type="button"
        aria-label={`Reorder ${texts.label}`}
        className="flex size-7 shrink-0 cursor-grab touch-none items-center justify-center rounded text-fg-subtle hover:bg-surface-muted active:cursor-grabbing"
        {...sortable.attributes}
        {...sortable.listeners}
      >
        <GripVertical className="size-4" aria-hidden />
      </button>
      <span className="min-w-0">
        <span className="block text-sm font-medium text-fg">{texts.label}</span>
        <span className="block text-xs text-fg-muted">{texts.description}</span>
      </span>
    </li>
  );
}

function SortableList<T extends string>({
  items,
  texts,
  onChange,
}: {
  items: readonly T[];
  texts: Record<T, Described>;
  onChange: (items: T[]) => void;
}) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const onDragEnd = (event: DragEndEvent) => {
    const next = reorderedList(items, String(event.active.id), event.over ? String(event.over.id) : null);
    if (next.some((item, index) => item !== items[index])) onChange(next);
  };
  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
      <SortableContext items={[...items]} strategy={verticalListSortingStrategy}>
        <ul className="space-y-2">
          {items.map((item) => (
            <SortableRow key={item} id={item} texts={texts[item]} />
          ))}
        </ul>
      </SortableContext>
    </DndContext>
  );
}

function CountField({
  label,
  value,
  disabled,
  note,
  onChange,
}: {
  label: string;
  value: number;
  disabled?: boolean;
  note: string;
  onChange: (value: number) => void;
}) {
  const [text, setText] = useState<string | null>(null);
  const id = useId();
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-sm font-medium text-fg">
        {label}
      </label>
      <input
        id={id}
        type="number"
        min={1}
        max={10}
        step={1}
        disabled={disabled}
        value={text ?? String(value)}
        className="block h-9 w-28 rounded-md border border-line bg-surface px-3 text-sm text-fg focus:outline-none focus:ring-2 focus:ring-accent/40 disabled:opacity-50"
        onChange={(event) => {
          setText(event.target.value);
          onChange(clampCountInput(event.target.value));
        }}
        onBlur={() => setText(null)}
      />
      <span className="block text-xs text-fg-subtle">{note}</span>
    </div>
  );
}

function SettingsCard({
  title,
  description,
  children,
}: {
  title: string;
  description: string;
  children: React.ReactNode;
}) {
  return (
    <Card className="space-y-3">
      <div>
        <h3 className="text-sm font-semibold text-fg">{title}</h3>
        <p className="text-xs text-fg-muted">{description}</p>
      </div>
      {children}
    </Card>
  );
}

export interface NavigationPaneSettingsSectionProps {
  draft: NavigationPaneSettings;
  onChange: (patch: Partial<NavigationPaneSettings>) => void;
  // The settings page's shared buttons, drawn beside the heading.
  actions?: ReactNode;
}

export function NavigationPaneSettingsSection({ draft, onChange, actions }: NavigationPaneSettingsSectionProps) {
  const partial = draft.projectCollapseBehavior === "partial";
  const choice = (value: "full" | "partial", title: string, description: string) => (
    <label
      className={cx(
        "flex cursor-pointer gap-3 rounded-lg border p-3",
        draft.projectCollapseBehavior === value ? "border-accent bg-accent/5" : "border-line",
      )}
    >
      <input
        type="radio"
        name="project-collapse-behavior"
        className="mt-1 accent-[var(--tv-accent)]"
        checked={draft.projectCollapseBehavior === value}
        onChange={() => onChange({ projectCollapseBehavior: value })}
      />
      <span>
        <span className="block text-sm font-medium text-fg">{title}</span>
        <span className="block text-xs text-fg-muted">{description}</span>
      </span>
    </label>
  );
  return (
    <section aria-labelledby="navigation-pane-settings" className="space-y-4">
      <div className="flex items-start justify-between gap-4 border-b border-line pb-4">
        <div className="min-w-0 flex-1 space-y-1">
          <h2 id="navigation-pane-settings" className="text-lg font-semibold text-fg">
            Navigation Pane
          </h2>
          <p className="max-w-2xl text-sm text-fg-muted">
            Customize the left sidebar order, collapsed project behavior, and how many recent entries are visible.
          </p>
        </div>
        {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
      </div>
      <SettingsCard title="Pane order" description="Drag sections to reorder the left navigation pane.">
        <SortableList
          items={draft.sectionOrder}
          texts={sectionTexts}
          onChange={(sectionOrder) => onChange({ sectionOrder })}
        />
      </SettingsCard>
      <SettingsCard
        title="Project Folder Order"
        description="Drag folders to reorder how each project is organized in the left pane."
      >
        <SortableList
          items={draft.projectFolderOrder}
          texts={folderTexts}
          onChange={(projectFolderOrder) => onChange({ projectFolderOrder })}
        />
      </SettingsCard>
      <SettingsCard
        title="Project collapse behavior"
        description="Choose what stays visible in the collapsed sidebar after you hide the full project list."
      >
        <div role="radiogroup" aria-label="Project collapse behavior" className="grid gap-2 sm:grid-cols-2">
          {choice("full", "Full", "Hide all project shortcuts in the collapsed rail.")}
          {choice("partial", "Partial", "Keep a limited number of project shortcuts visible.")}
        </div>
        <CountField
          label="Visible projects"
          value={draft.partialProjectCount}
          disabled={!partial}
          note="Used when the collapse behavior is set to Partial."
          onChange={(partialProjectCount) => onChange({ partialProjectCount })}
        />
      </SettingsCard>
      <SettingsCard
        title="Insight panel order"
        description="Drag panels to reorder how they appear in the Insights section of the left navigation pane."
      >
        <SortableList
          items={draft.insightPanelOrder}
          texts={panelTexts}
          onChange={(insightPanelOrder) => onChange({ insightPanelOrder })}
        />
      </SettingsCard>
      <SettingsCard
        title="Recent entries"
        description="Control how many recent pages appear in the expanded left pane."
      >
        <CountField
          label="Visible entries"
          value={draft.recentEntriesVisibleCount}
          note="Choose any value from 1 to 10."
          onChange={(recentEntriesVisibleCount) => onChange({ recentEntriesVisibleCount })}
        />
      </SettingsCard>
    </section>
  );
}
