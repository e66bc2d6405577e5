// The "Recents" section: the first few remembered pages, each with its
// project's badge, highlighted while shown. An assistant entry's title change
// is typed out like a typewriter.
import { useEffect, useRef, useState } from "react";
import { MessageSquare, Compass } from "lucide-react";
import { cx, readProjectAppearance, ProjectIcon } from "../../components";
import { projectIdFromSearch } from "../../routing";
import { pathPieces } from "../../routing/editor-tab-location";
import { openRecentPage } from "../../routing/project-navigation";
import { isRecentActive, recentPageKey, type SidebarRecentPage } from "../../routing/recents";
import { SectionHeader } from "./section-header";
import { useSidebarModel } from "./sidebar-model";

const typewriterDelayMs = 500;
const typewriterStepMs = 50;

// Shows `text`; when it changes, erases the old text and types the new one.
function useTypewriter(text: string): { shown: string; running: boolean } {
  const [shown, setShown] = useState(text);
  const [running, setRunning] = useState(false);
  const current = useRef(text);
  useEffect(() => {
    if (current.current === text) return;
    const from = current.current;
    current.current = text;
    const timers: ReturnType<typeof setTimeout>[] = [];
    let at = typewriterDelayMs;
    setRunning(true);
    for (let length = from.length - 1; length >= 0; length -= 1, at += typewriterStepMs) {
      timers.push(setTimeout(() => setShown(from.slice(0, length)), at));
    }
    at += typewriterDelayMs;
    for (let length = 1; length <= text.length; length += 1, at += typewriterStepMs) {
      timers.push(setTimeout(() => setShown(text.slice(0, length)), at));
    }
    timers.push(setTimeout(() => setRunning(false), at));
    return () => timers.forEach(clearTimeout);
  }, [text]);
  return { shown, running };
}

function RecentLabel({ label, animated }: { label: string; animated: boolean }) {
  const { shown, running } = useTypewriter(label);
  if (!animated) return <span className="min-w-0 flex-1 truncate">{label}</span>;
  return (
    <span className="min-w-0 flex-1 truncate">
      {shown}
      {running && <span className="ml-px inline-block h-3.5 w-px animate-pulse bg-fg-muted align-middle" aria-hidden />}
    </span>
  );
}

function RecentEntry({ entry }: { entry: SidebarRecentPage }) {
  const model = useSidebarModel();
  const pieces = pathPieces(entry.path);
  const projectId =
    pieces[0] === "projects"
      ? pieces[1]
      : entry.path.startsWith("/insights")
        ? projectIdFromSearch(entry.search ?? "")
        : undefined;
  const project = projectId ? model.projects.find((item) => item.id === projectId) : undefined;
  const appearance = project ? readProjectAppearance(project.metadata) : null;
  const assistant = pieces[0] === "assistant";
  const active = isRecentActive(entry, model.pathname, model.searchStr);
  const badge = appearance ? (
    <ProjectIcon
      icon={appearance.icon}
      color={appearance.color}
      size="xs"
      className="!size-5 [&_svg]:!size-3"
      label={project?.name}
    />
  ) : assistant ? (
    <MessageSquare className="size-4 shrink-0" aria-hidden />
  ) : entry.path.startsWith("/insights") ? (
    <Compass className="size-4 shrink-0" aria-hidden />
  ) : null;
  return (
    <button
      type="button"
      title={entry.label}
      aria-current={active ? "page" : undefined}
      className={cx(
        "flex h-8 w-full items-center gap-2 rounded-lg px-2 text-left text-sm transition-colors",
        active ? "bg-accent/12 font-medium text-fg" : "text-fg-muted hover:bg-surface-muted hover:text-fg",
      )}
      onClick={() => openRecentPage(model.navigate, entry)}
    >
      {badge}
      <RecentLabel label={entry.label} animated={assistant} />
    </button>
  );
}

export function RecentsSection() {
  const model = useSidebarModel();
  const [open, setOpen] = useState(true);
  const shown = model.recents.entries.slice(0, model.settings.recentEntriesVisibleCount);
  return (
    <section aria-label="Recents">
      <SectionHeader title="Recents" open={open} onToggle={() => setOpen(!open)} />
      {open && shown.length === 0 && <p className="px-2 py-1 text-xs text-fg-subtle">No recent pages yet.</p>}
      {open && shown.map((entry) => <RecentEntry key={recentPageKey(entry)} entry={entry} />)}
    </section>
  );
}
