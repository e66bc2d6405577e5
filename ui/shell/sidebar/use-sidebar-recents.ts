// Keeps the sidebar's recents in step with the address, the names on the
// remembered pages and the announcements of other writers.
import { useEffect, useMemo, useRef, useState } from "react";
import type { Project } from "../../data";
import { shellWindowEvents } from "../../stores";
import { pathPieces } from "../../routing/editor-tab-location";
import { recentPageLabel } from "./recent-labels";
import {
  isRecentCandidate,
  readSidebarRecents,
  recentSearchFor,
  recentsFromEvent,
  sameRecents,
  sanitizeRecents,
  withRecentPage,
  writeSidebarRecents,
  type SidebarRecentPage,
} from "../../routing/recents";
import { useProjectLookups } from "./project-lookups";

export interface SidebarRecents {
  entries: SidebarRecentPage[];
}

// Projects whose framework, document or note names a remembered or shown page needs.
function projectsNeedingNames(paths: readonly string[]): string[] {
  return paths.flatMap((path) => {
    const [first, projectId, section, fourth] = pathPieces(path);
    const named =
      (section === "planning" && fourth) || (section === "knowledge" && (fourth === "document" || fourth === "note"));
    return first === "projects" && projectId && named ? [projectId] : [];
  });
}

export function useSidebarRecents(projects: readonly Project[], pathname: string, searchStr: string): SidebarRecents {
  const [entries, setEntries] = useState<SidebarRecentPage[]>(() => readSidebarRecents());
  const entriesRef = useRef(entries);
  entriesRef.current = entries;
  const needed = useMemo(
    () => projectsNeedingNames([pathname, ...entries.map((entry) => entry.path)]),
    [pathname, entries],
  );
  const { sources, version } = useProjectLookups(projects, needed);
  const sourcesRef = useRef(sources);
  sourcesRef.current = sources;

  const store = (next: SidebarRecentPage[]) => {
    if (sameRecents(next, entriesRef.current)) return;
    writeSidebarRecents(next, false);
    setEntries(next);
  };

  // The page shown goes first.
  useEffect(() => {
    const search = recentSearchFor(pathname, searchStr);
    if (!isRecentCandidate(pathname, search)) return;
    const entry: SidebarRecentPage = {
      path: pathname,
      label: recentPageLabel({ path: pathname, search }, sourcesRef.current),
    };
    if (search !== undefined) entry.search = search;
    store(withRecentPage(entriesRef.current, entry));
  }, [pathname, searchStr, version]);

  // Names learnt later relabel the remembered pages.
  useEffect(() => {
    const relabelled = entriesRef.current.map((entry) => ({
      ...entry,
      label: recentPageLabel(entry, sourcesRef.current),
    }));
    store(sanitizeRecents(relabelled));
  }, [version]);

  useEffect(() => {
    const follow = (event: Event) => {
      const next = recentsFromEvent(event) ?? readSidebarRecents();
      entriesRef.current = next;
      setEntries(next);
    };
    window.addEventListener(shellWindowEvents.sidebarRecentsChanged, follow);
    return () => window.removeEventListener(shellWindowEvents.sidebarRecentsChanged, follow);
  }, []);

  return { entries };
}
