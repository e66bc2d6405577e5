// The "Waypoints" section of the sidebar: the user's tree of folders, favourite
// projects and pinned pages. Every change goes through the pure operations and
// is saved with the folders' parents recomputed against the new tree.
import { useEffect, useEffectEvent, useRef, useState } from "react";
import {
  DndContext,
  DragOverlay,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragMoveEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { FolderPlus } from "lucide-react";
import {
  waypointLimits,
  waypointPinKey,
  type NavigationPaneSettings,
  type WaypointLayoutEntry,
  addFolderEntry,
  createWaypointFolder,
  moveWaypointEntry,
  reconcileWaypointLayout,
  removeWaypointFolder,
  updateWaypointFolder,
  waypointEntryDragId,
  withFolderParents,
  type WaypointMoveTarget,
} from "../../data";
import { readProjectAppearance, ProjectIcon } from "../../components";
import { SectionHeader, sectionButtonClasses } from "../sidebar/section-header";
import { useSidebarModel } from "../sidebar/sidebar-model";
import { openProjectOverview, openWaypointPin } from "../../routing/project-navigation";
import { ConfirmDialog, FolderAppearanceDialog, type ConfirmRequest } from "./waypoint-dialogs";
import { dropTargetOf, innermostTarget } from "./waypoint-drag";
import { isWaypointPinActive, waypointPinLabel } from "./waypoint-pins";
import { EntryShell, FolderChildren, FolderRow, RemoveButton, entryRowClasses } from "./waypoint-tree";

const hoverOpenMs = 400;

export function WaypointsSection() {
  const model = useSidebarModel();
  const { settings, projects, favoriteIds } = model;
  const [open, setOpen] = useState(true);
  const [renamingId, setRenamingId] = useState<string | null>(null);
  const [appearanceFolderId, setAppearanceFolderId] = useState<string | null>(null);
  const [confirm, setConfirm] = useState<ConfirmRequest | null>(null);
  const [dragLabel, setDragLabel] = useState<string | null>(null);
  const [target, setTarget] = useState<WaypointMoveTarget | null>(null);
  const hoverTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const hoverFolder = useRef<string | null>(null);
  const reconciled = useRef(false);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 6 } }));

  const save = (patch: Partial<NavigationPaneSettings>) => {
    const layout = patch.waypointLayout ?? settings.waypointLayout;
    const folders = patch.waypointFolders ?? settings.waypointFolders;
    return model.saveNavigation({
      ...patch,
      waypointLayout: layout,
      waypointFolders: withFolderParents(folders, layout),
    });
  };

  // Once both the settings and the projects are known, the stored tree is
  // brought in line with the favourites (and built on first use). Before the
  // project list has been read every favourite would look gone and be pruned.
  const saveReconciled = useEffectEvent(save);
  useEffect(() => {
    if (reconciled.current || !model.settingsLoaded || !model.projectsLoaded) return;
    reconciled.current = true;
    const result = reconcileWaypointLayout(settings, favoriteIds);
    if (result.changed) {
      void saveReconciled({ waypointFolders: result.waypointFolders, waypointLayout: result.waypointLayout }).catch(
        () => undefined,
      );
    }
  }, [model.settingsLoaded, model.projectsLoaded, settings, favoriteIds]);

  const expanded = new Set(settings.waypointExpandedFolderIds);
  const setFolderOpen = (folderId: string, value: boolean) => {
    if (expanded.has(folderId) === value) return;
    const ids = value ? [...expanded, folderId] : [...expanded].filter((id) => id !== folderId);
    void save({ waypointExpandedFolderIds: ids }).catch(() => undefined);
  };

  const createFolder = (parentId: string | null) => {
    if (settings.waypointFolders.length >= waypointLimits.folders) return;
    const folder = createWaypointFolder("New folder", parentId);
    const layout = addFolderEntry(settings.waypointLayout, folder.id, parentId);
    const expandedIds = parentId && !expanded.has(parentId) ? [...expanded, parentId] : [...expanded];
    void save({
      waypointFolders: [...settings.waypointFolders, folder],
      waypointLayout: layout,
      waypointExpandedFolderIds: expandedIds,
    })
      .then(() => setRenamingId(folder.id))
      .catch(() => undefined);
  };

  const onDragStart = (event: DragStartEvent) => setDragLabel(String(event.active.data.current?.label ?? ""));
  const onDragMove = (event: DragMoveEvent) => {
    const next = dropTargetOf(event);
    setTarget((current) => (JSON.stringify(current) === JSON.stringify(next) ? current : next));
    const folderId = next?.type === "into-folder" ? next.folderId : null;
    if (folderId === hoverFolder.current) return;
    hoverFolder.current = folderId;
    if (hoverTimer.current) clearTimeout(hoverTimer.current);
    if (folderId && !expanded.has(folderId))
      hoverTimer.current = setTimeout(() => setFolderOpen(folderId, true), hoverOpenMs);
  };
  const endDrag = () => {
    if (hoverTimer.current) clearTimeout(hoverTimer.current);
    hoverFolder.current = null;
    setTarget(null);
    setDragLabel(null);
  };
  const onDragEnd = (event: DragEndEvent) => {
    const drop = dropTargetOf(event) ?? target;
    endDrag();
    if (!drop) return;
    const layout = moveWaypointEntry(settings.waypointLayout, String(event.active.id), drop);
    if (JSON.stringify(layout) === JSON.stringify(settings.waypointLayout)) return;
    const expandedIds =
      drop.type === "into-folder" && !expanded.has(drop.folderId) ? [...expanded, drop.folderId] : undefined;
    void save({ waypointLayout: layout, ...(expandedIds ? { waypointExpandedFolderIds: expandedIds } : {}) }).catch(
      () => undefined,
    );
  };

  const pins = new Map(settings.waypointPins.map((pin) => [waypointPinKey(pin), pin]));
  const folders = new Map(settings.waypointFolders.map((folder) => [folder.id, folder]));
  const projectById = new Map(projects.map((project) => [project.id, project]));
  const favorites = new Set(favoriteIds);
  const nothing =
    favoriteIds.length === 0 && settings.waypointPins.length === 0 && settings.waypointLayout.length === 0;

  const removeLayoutEntry = (entry: WaypointLayoutEntry) => {
    const id = waypointEntryDragId(entry);
    const prune = (list: WaypointLayoutEntry[]): WaypointLayoutEntry[] =>
      list.flatMap((item): WaypointLayoutEntry[] =>
        waypointEntryDragId(item) === id
          ? []
          : item.type === "folder"
            ? [{ ...item, children: prune(item.children) }]
            : [item],
      );
    return save({ waypointLayout: prune(settings.waypointLayout) });
  };

  const renderEntries = (entries: readonly WaypointLayoutEntry[], depth: number) =>
    entries.map((entry) => {
      const key = waypointEntryDragId(entry);
      if (entry.type === "folder") {
        const folder = folders.get(entry.folderId);
        if (!folder) return null;
        const folderOpen = expanded.has(folder.id);
        return (
          <EntryShell key={key} entry={entry} depth={depth} label={folder.name} target={target}>
            {(handle) => (
              <>
                <FolderRow
                  folder={folder}
                  open={folderOpen}
                  renaming={renamingId === folder.id}
                  setRenaming={(on) => setRenamingId(on ? folder.id : null)}
                  handle={handle}
                  actions={{
                    toggleOpen: () => setFolderOpen(folder.id, !folderOpen),
                    rename: (name) =>
                      void save({
                        waypointFolders: updateWaypointFolder(settings.waypointFolders, folder.id, { name }),
                      }).catch(() => undefined),
                    newSubfolder: () => createFolder(folder.id),
                    editAppearance: () => setAppearanceFolderId(folder.id),
                    remove: () =>
                      setConfirm({
                        title: "Delete folder?",
                        message: `Delete ${folder.name}? Items inside will move up one level.`,
                        confirmLabel: "Delete folder",
                        runningLabel: "Deleting…",
                        run: async () => {
                          await save({
                            waypointLayout: removeWaypointFolder(settings.waypointLayout, folder.id),
                            waypointFolders: settings.waypointFolders.filter((item) => item.id !== folder.id),
                            waypointExpandedFolderIds: [...expanded].filter((id) => id !== folder.id),
                          }).catch(() => undefined);
                        },
                      }),
                  }}
                />
                {folderOpen && (
                  <FolderChildren folderId={folder.id} empty={entry.children.length === 0}>
                    {renderEntries(entry.children, depth + 1)}
                  </FolderChildren>
                )}
              </>
            )}
          </EntryShell>
        );
      }
      if (entry.type === "project") {
        const project = projectById.get(entry.projectId);
        if (!project || !favorites.has(project.id)) return null;
        const appearance = readProjectAppearance(project.metadata);
        const active = model.pathname.startsWith(`/projects/${project.id}`);
        return (
          <EntryShell key={key} entry={entry} depth={depth} label={project.name} target={target}>
            {(handle) => (
              <div className={entryRowClasses(active)}>
                <button
                  type="button"
                  className="flex min-w-0 flex-1 items-center gap-2 text-left"
                  aria-current={active ? "page" : undefined}
                  onClick={() => openProjectOverview(model.navigateFromWaypoints, project.id)}
                >
                  <ProjectIcon icon={appearance.icon} color={appearance.color} effect={appearance.effect} size="xs" />
                  <span className="truncate">{project.name}</span>
                </button>
                <RemoveButton
                  label={project.name}
                  onRemove={() =>
                    setConfirm({
                      title: "Remove waypoint?",
                      message: `Remove ${project.name} from Waypoints?`,
                      confirmLabel: "Remove",
                      runningLabel: "Removing…",
                      run: () => model.toggleFavorite(project),
                    })
                  }
                />
                {handle}
              </div>
            )}
          </EntryShell>
        );
      }
      const pin = pins.get(entry.pinKey);
      if (!pin) {
        return (
          <EntryShell key={key} entry={entry} depth={depth} label="Missing waypoint" target={target}>
            {(handle) => (
              <div className={entryRowClasses(false, true)}>
                <ProjectIcon icon="folder" color="slate" size="xs" />
                <span className="min-w-0 flex-1 truncate">Missing waypoint</span>
                <RemoveButton
                  label="Missing waypoint"
                  onRemove={() => void removeLayoutEntry(entry).catch(() => undefined)}
                />
                {handle}
              </div>
            )}
          </EntryShell>
        );
      }
      const label = waypointPinLabel(pin);
      const project = projectById.get(pin.projectId);
      const appearance = project ? readProjectAppearance(project.metadata) : null;
      const active = isWaypointPinActive(model.pathname, model.searchStr, pin);
      return (
        <EntryShell key={key} entry={entry} depth={depth} label={label} target={target}>
          {(handle) => (
            <div className={entryRowClasses(active)}>
              <button
                type="button"
                className="flex min-w-0 flex-1 items-center gap-2 text-left"
                aria-current={active ? "page" : undefined}
                onClick={() => openWaypointPin(model.navigateFromWaypoints, pin)}
              >
                <ProjectIcon
                  icon={appearance?.icon ?? "briefcase"}
                  color={appearance?.color ?? "indigo"}
                  size="xs"
                  label={project?.name}
                />
                <span className="truncate">{label}</span>
              </button>
              <RemoveButton
                label={label}
                onRemove={() =>
                  setConfirm({
                    title: "Remove waypoint?",
                    message: `Remove ${label} from Waypoints?`,
                    confirmLabel: "Remove",
                    runningLabel: "Removing…",
                    run: () => model.toggleWaypointPin(pin),
                  })
                }
              />
              {handle}
            </div>
          )}
        </EntryShell>
      );
    });

  const appearanceFolder = appearanceFolderId ? (folders.get(appearanceFolderId) ?? null) : null;

  return (
    <section aria-label="Waypoints">
      <SectionHeader title="Waypoints" open={open} onToggle={() => setOpen(!open)}>
        <button
          type="button"
          aria-label="Create waypoint folder"
          title="Create waypoint folder"
          className={sectionButtonClasses}
          onClick={() => createFolder(null)}
        >
          <FolderPlus className="size-4" aria-hidden />
        </button>
      </SectionHeader>
      {open && nothing && <p className="px-2 py-1 text-xs text-fg-subtle">Star a project or page to pin it here.</p>}
      {open && !nothing && (
        <DndContext
          sensors={sensors}
          collisionDetection={innermostTarget}
          onDragStart={onDragStart}
          onDragMove={onDragMove}
          onDragEnd={onDragEnd}
          onDragCancel={endDrag}
        >
          <div className="space-y-0.5">{renderEntries(settings.waypointLayout, 1)}</div>
          <DragOverlay dropAnimation={{ duration: 180 }}>
            {dragLabel !== null && (
              <div className="rounded-lg border border-line bg-surface px-3 py-1.5 text-sm text-fg shadow-lg">
                {dragLabel}
              </div>
            )}
          </DragOverlay>
        </DndContext>
      )}
      <FolderAppearanceDialog
        folder={appearanceFolder}
        onClose={() => setAppearanceFolderId(null)}
        onChange={(changes) =>
          appearanceFolder &&
          void save({
            waypointFolders: updateWaypointFolder(settings.waypointFolders, appearanceFolder.id, changes),
          }).catch(() => undefined)
        }
      />
      <ConfirmDialog request={confirm} onDone={() => setConfirm(null)} />
    </section>
  );
}
