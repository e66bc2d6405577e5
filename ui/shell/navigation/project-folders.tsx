// The folders of an expanded project row (Strategy, Knowledge Base, Artifacts,
// Insights, in the user's order) and their contents: frameworks, knowledge
// items, artifacts, insight panels and bookmarked articles. Every entry links
// to its page and carries a star that pins it to the waypoints.
import { useEffect, useEffectEvent, useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Bookmark, FileText, LayoutList, Lightbulb, NotebookText, Mic, BookMarked } from "lucide-react";
import { waypointPinKey, type NewsBookmark, type Project, type ProjectFolder, type WaypointPin } from "../../data";
import {
  useAppStore,
  useKnowledgeSelectionStore,
  type KnowledgeItemType,
  applyStoredOrder,
  useKnowledgeItemOrder,
  usePlanningFrameworkOrder,
} from "../../stores";
import { builtInsightPanels, insightPanelLabels, projectIdFromSearch, shellSectionLabels } from "../../routing";
import { noteFileTitle, pathPieces } from "../../routing/editor-tab-location";
import { useInsightCounts } from "../../workspace/insights/insight-counts";
import { useSidebarModel } from "../sidebar/sidebar-model";
import {
  openArtifact,
  openFramework,
  openInsightPanel,
  openKnowledgeItem,
  openNewsArticle,
  openProjectSection,
} from "../../routing/project-navigation";
import {
  documentQuery,
  frameworkDisplayTitle,
  frameworkQuery,
  meetingSessionQuery,
  noteQuery,
  projectArtifacts,
} from "../sidebar/project-lookups";
import { ExpandButton, GrowingRows, PinStar, TreeLink, rowClasses } from "./tree-rows";

interface KnowledgeEntry {
  key: string;
  itemType: KnowledgeItemType;
  id: string;
  label: string;
  updatedAt: string;
}

const noEntries: readonly never[] = [];

type OpenFolders = Record<ProjectFolder | "bookmarks", boolean>;

// The folder holding the page at this address, if it is one of this project's.
function folderOfPath(projectId: string, pathname: string, searchStr: string): (ProjectFolder | "bookmarks")[] {
  const [first, id, section, fourth] = pathPieces(pathname);
  if (first === "insights") return projectIdFromSearch(searchStr) === projectId ? ["insights"] : [];
  if (first !== "projects" || id !== projectId) return [];
  if (section === "planning" && fourth) return ["planning"];
  if (section === "knowledge" && fourth) return ["knowledge"];
  if (section === "actions" && fourth) return ["actions"];
  if (section === "news") return ["insights", "bookmarks"];
  if (section === "insights") return fourth === "news-feed" ? ["insights", "bookmarks"] : ["insights"];
  return [];
}

const knowledgeRoute: Record<KnowledgeItemType, string> = {
  note: "note",
  document: "document",
  meeting_notes: "meeting-notes",
};
const pinKindOfKnowledge = {
  note: (projectId: string, id: string, label: string): WaypointPin => ({
    kind: "knowledge-note",
    projectId,
    noteId: id,
    label,
  }),
  document: (projectId: string, id: string, label: string): WaypointPin => ({
    kind: "knowledge-document",
    projectId,
    documentId: id,
    label,
  }),
  meeting_notes: (projectId: string, id: string, label: string): WaypointPin => ({
    kind: "knowledge-meeting-notes",
    projectId,
    sessionId: id,
    label,
  }),
};

export function ProjectFolders({ project, indent }: { project: Project; indent: number }) {
  const model = useSidebarModel();
  const { navigate, pathname, searchStr, settings } = model;
  const projectId = project.id;
  const root = `/projects/${projectId}`;
  const activeProjectId = useAppStore((state) => state.activeProjectId);
  const activeSection = useAppStore((state) => state.activeProjectSection);
  const selectedItem = useKnowledgeSelectionStore((state) => state.selectedKnowledgeItems[projectId] ?? null);
  const frameworkOrder = usePlanningFrameworkOrder(projectId);
  const knowledgeOrder = useKnowledgeItemOrder(projectId);
  const insightCounts = useInsightCounts(projectId);

  const frameworks = useQuery(frameworkQuery(projectId)).data ?? [];
  const notes = useQuery(noteQuery(projectId)).data ?? noEntries;
  const documents = useQuery(documentQuery(projectId)).data ?? noEntries;
  const sessions = useQuery(meetingSessionQuery(projectId)).data ?? noEntries;
  const artifacts = projectArtifacts(project);
  const bookmarks = settings.newsBookmarks
    .filter((bookmark) => bookmark.projectId === projectId)
    .sort((a, b) => (b.savedAt ?? "").localeCompare(a.savedAt ?? ""));

  const orderedFrameworks = applyStoredOrder(frameworks, frameworkOrder, (bundle) => bundle.instance.id);
  const knowledge = useMemo(() => {
    const entries: KnowledgeEntry[] = [
      ...notes.map((note) => ({
        key: `note:${note.id}`,
        itemType: "note" as const,
        id: note.id,
        label: noteFileTitle(note.title),
        updatedAt: note.updatedAt,
      })),
      ...documents.map((doc) => ({
        key: `document:${doc.id}`,
        itemType: "document" as const,
        id: doc.id,
        label: doc.name,
        updatedAt: doc.updatedAt,
      })),
      ...sessions.map((session) => ({
        key: `meeting_notes:${session.id}`,
        itemType: "meeting_notes" as const,
        id: session.id,
        label: session.title,
        updatedAt: session.updatedAt,
      })),
    ].sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
    return applyStoredOrder(entries, knowledgeOrder, (entry) => entry.key);
  }, [notes, documents, sessions, knowledgeOrder]);

  const selectedKnowledgeIndex = selectedItem
    ? knowledge.findIndex((entry) => entry.id === selectedItem.itemId && entry.itemType === selectedItem.itemType)
    : -1;

  const projectActive = activeProjectId === projectId || pathname.startsWith(root);
  const hubShowsProject = pathname.startsWith("/insights") && projectIdFromSearch(searchStr) === projectId;
  const inInsights = pathname.startsWith(`${root}/insights`);
  const folderActive = (folder: ProjectFolder) =>
    folder === "insights"
      ? hubShowsProject || inInsights || (activeProjectId === projectId && activeSection === "insights")
      : projectActive && activeSection === folder;

  const [open, setOpen] = useState<OpenFolders>(() => ({
    planning: activeProjectId === projectId && activeSection === "planning",
    knowledge: activeProjectId === projectId && activeSection === "knowledge",
    actions: activeProjectId === projectId && activeSection === "actions",
    insights: hubShowsProject || inInsights,
    bookmarks: bookmarks.length > 0 || folderOfPath(projectId, pathname, searchStr).includes("bookmarks"),
  }));
  const fromWaypoints = useEffectEvent(() => model.isWaypointNavigation());
  useEffect(() => {
    if (fromWaypoints()) return;
    const folders = folderOfPath(projectId, pathname, searchStr);
    if (folders.length > 0)
      setOpen((current) => ({ ...current, ...Object.fromEntries(folders.map((folder) => [folder, true])) }));
  }, [pathname, searchStr, projectId]);
  const toggle = (folder: keyof OpenFolders) => setOpen((current) => ({ ...current, [folder]: !current[folder] }));

  const pinnedKeys = useMemo(() => new Set(settings.waypointPins.map(waypointPinKey)), [settings.waypointPins]);
  const pinned = (pin: WaypointPin) => pinnedKeys.has(waypointPinKey(pin));
  const star = (pin: WaypointPin, label: string) => (
    <PinStar pinned={pinned(pin)} label={label} onToggle={() => void model.toggleWaypointPin(pin)} />
  );
  const [, , pathSection, pathFourth, pathFifth] = pathPieces(pathname);
  const childIndent = indent + 20;
  const panelCounts: Record<string, number> = {
    progress: insightCounts?.progress ?? 0,
    "news-feed": 0,
    trends: insightCounts?.analysis ?? 0,
    recommendations: insightCounts?.recommendations ?? 0,
  };

  const folderContents = (folder: ProjectFolder) => {
    switch (folder) {
      case "planning":
        return orderedFrameworks.map((bundle) => {
          const label = frameworkDisplayTitle(bundle);
          const id = bundle.instance.id;
          return (
            <TreeLink
              key={id}
              href={`${root}/planning/${id}`}
              label={label}
              indent={childIndent}
              active={folderActive("planning") && pathSection === "planning" && pathFourth === id}
              icon={<LayoutList className="size-3.5 shrink-0" aria-hidden />}
              onOpen={() => openFramework(navigate, projectId, id)}
            >
              {star({ kind: "planning-framework", projectId, frameworkId: id, label }, label)}
            </TreeLink>
          );
        });
      case "knowledge":
        if (knowledge.length === 0)
          return (
            <p className="py-1 text-xs text-fg-subtle" style={{ paddingLeft: childIndent }}>
              No files yet
            </p>
          );
        return (
          <GrowingRows
            items={knowledge}
            keptIndex={selectedKnowledgeIndex}
            row={(entry) => {
              const Icon = entry.itemType === "note" ? NotebookText : entry.itemType === "document" ? FileText : Mic;
              return (
                <TreeLink
                  key={entry.key}
                  href={`${root}/knowledge/${knowledgeRoute[entry.itemType]}/${entry.id}`}
                  label={entry.label}
                  title={entry.label}
                  indent={childIndent}
                  active={
                    folderActive("knowledge") &&
                    selectedItem?.itemId === entry.id &&
                    selectedItem.itemType === entry.itemType
                  }
                  icon={<Icon className="size-3.5 shrink-0" aria-hidden />}
                  onOpen={() => openKnowledgeItem(navigate, projectId, entry.itemType, entry.id)}
                >
                  {star(pinKindOfKnowledge[entry.itemType](projectId, entry.id, entry.label), entry.label)}
                </TreeLink>
              );
            }}
          />
        );
      case "actions":
        if (artifacts.length === 0)
          return (
            <p className="py-1 text-xs text-fg-subtle" style={{ paddingLeft: childIndent }}>
              No artifacts yet
            </p>
          );
        return artifacts.map((artifact) => {
          const label = artifact.title || "Artifact";
          return (
            <TreeLink
              key={artifact.id}
              href={`${root}/actions/${artifact.id}`}
              label={label}
              indent={childIndent}
              active={pathSection === "actions" && pathFourth === artifact.id && pathname.startsWith(root)}
              icon={<BookMarked className="size-3.5 shrink-0" aria-hidden />}
              onOpen={() => openArtifact(navigate, projectId, artifact.id)}
            >
              {star({ kind: "artifact", projectId, artifactId: artifact.id, label }, label)}
            </TreeLink>
          );
        });
      case "insights":
        return settings.insightPanelOrder
          .filter((panel) => builtInsightPanels.includes(panel))
          .map((panel) => {
            const base = insightPanelLabels[panel];
            const label = panelCounts[panel]! > 0 ? `${base} (${panelCounts[panel]})` : base;
            const onArticle = pathname.startsWith(`${root}/news/article/`);
            const panelActive =
              folderActive("insights") &&
              ((pathSection === "insights" && pathFourth === panel) || (panel === "news-feed" && onArticle));
            const hasBookmarks = panel === "news-feed" && bookmarks.length > 0;
            return (
              <div key={panel}>
                <TreeLink
                  href={`${root}/insights/${panel}`}
                  label={label}
                  indent={childIndent}
                  active={panelActive}
                  icon={<Lightbulb className="size-3.5 shrink-0" aria-hidden />}
                  onOpen={() => openInsightPanel(navigate, projectId, panel)}
                >
                  {star({ kind: "insight-panel", projectId, insightPanel: panel, label: base }, label)}
                  {hasBookmarks && (
                    <ExpandButton open={open.bookmarks} label="News Feed" onToggle={() => toggle("bookmarks")} />
                  )}
                </TreeLink>
                {hasBookmarks &&
                  open.bookmarks &&
                  bookmarks.map((bookmark) => (
                    <BookmarkRow
                      key={bookmark.articleId}
                      bookmark={bookmark}
                      indent={childIndent + 16}
                      active={pathSection === "news" && pathFifth === bookmark.articleId && pathname.startsWith(root)}
                    />
                  ))}
              </div>
            );
          });
    }
  };

  const counts: Record<ProjectFolder, number> = {
    planning: frameworks.length,
    knowledge: knowledge.length,
    actions: artifacts.length,
    insights: Object.values(panelCounts).reduce((sum, count) => sum + count, 0),
  };

  return (
    <div role="group" aria-label={`${project.name} folders`}>
      {settings.projectFolderOrder.map((folder) => {
        const base = shellSectionLabels[folder];
        const label = counts[folder] > 0 ? `${base} (${counts[folder]})` : base;
        return (
          <div key={folder}>
            <TreeLink
              href={`${root}/${folder}`}
              label={label}
              indent={indent}
              active={folderActive(folder)}
              onOpen={() => openProjectSection(navigate, projectId, folder)}
              icon={<ExpandButton open={open[folder]} label={base} onToggle={() => toggle(folder)} />}
            >
              {star(
                { kind: "project-section", projectId, section: folder, label: base },
                folder === "insights" ? base : label,
              )}
            </TreeLink>
            {open[folder] && folderContents(folder)}
          </div>
        );
      })}
    </div>
  );
}

function BookmarkRow({ bookmark, indent, active }: { bookmark: NewsBookmark; indent: number; active: boolean }) {
  const model = useSidebarModel();
  const label = bookmark.title || bookmark.label || "News Article";
  const remove = () =>
    void model.saveNavigation({
      newsBookmarks: model.settings.newsBookmarks.filter(
        (stored) => !(stored.projectId === bookmark.projectId && stored.articleId === bookmark.articleId),
      ),
    });
  return (
    <div className={rowClasses(active)} style={{ paddingLeft: indent }}>
      <a
        href={`/projects/${bookmark.projectId}/news/article/${bookmark.articleId}`}
        title={label}
        className="min-w-0 flex-1 truncate"
        onClick={(event) => {
          event.preventDefault();
          openNewsArticle(model.navigate, bookmark.projectId, bookmark);
        }}
      >
        {label}
      </a>
      <button
        type="button"
        aria-label={`Remove ${label} bookmark`}
        onClick={remove}
        className="flex size-5 shrink-0 items-center justify-center rounded text-amber-500 hover:bg-surface-raised"
      >
        <Bookmark className="size-3.5" fill="currentColor" aria-hidden />
      </button>
    </div>
  );
}
