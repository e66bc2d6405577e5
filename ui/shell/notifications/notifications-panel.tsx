// The notifications panel: a dialog at the top right under the title bar with
// the project filter, "Clear all", the category chips and the cards grouped
// by project. A press on the dimmed backdrop itself or Escape closes it.
import { useEffect, useMemo } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { Button, readProjectAppearance, ProjectIcon, type ProjectIconSize } from "../../components";
import { useShellNavigate } from "../../routing";
import { useAppStore } from "../../stores";
import type { Project } from "../../data";
import { FocusedContext } from "./focused-context";
import { caughtUpCardId, notificationSignature } from "./notification-card";
import { NotificationCardRow, NotificationGroupHeader } from "./notification-card-row";
import { NotificationProjectFilter } from "./notification-project-filter";
import { navigateToNotificationTarget } from "./notification-target";
import type { NotificationCard } from "./notification-types";
import { useNotificationAttention } from "./use-notification-attention";

export const caughtUpPrompt = "What should I focus on next in this project?";

const chipOrder = [
  ["tasks", "Tasks"],
  ["insights", "Insights"],
  ["setup", "Setup"],
  ["tips", "Tips"],
] as const;

interface CardGroup {
  key: string;
  projectName: string | null;
  cards: NotificationCard[];
}

function groupCards(
  cards: readonly NotificationCard[],
  projectIds: readonly string[],
  projectNames: Map<string, string>,
  filterId: string | null,
): CardGroup[] {
  if (filterId) return [{ key: filterId, projectName: projectNames.get(filterId) ?? "Project", cards: [...cards] }];
  const groups: CardGroup[] = [];
  const global = cards.filter((card) => card.scope === "global" && card.id !== caughtUpCardId);
  if (global.length > 0) groups.push({ key: "global", projectName: null, cards: global });
  for (const id of projectIds) {
    const own = cards.filter((card) => card.scope === "project" && card.projectId === id && card.id !== caughtUpCardId);
    if (own.length > 0) groups.push({ key: id, projectName: projectNames.get(id) ?? "Project", cards: own });
  }
  const caughtUp = cards.filter((card) => card.id === caughtUpCardId);
  if (caughtUp.length > 0) groups.push({ key: caughtUpCardId, projectName: null, cards: caughtUp });
  return groups;
}

// A card's avatar is the project's badge without chrome; the group header
// carries the framed badge at its smallest size.
function projectBadge(project: Project | undefined, size: ProjectIconSize, chromeless: boolean) {
  if (!project) return undefined;
  const appearance = readProjectAppearance(project.metadata);
  return (
    <ProjectIcon
      icon={appearance.icon}
      color={appearance.color}
      effect={appearance.effect}
      label={project.name}
      size={size}
      chromeless={chromeless}
    />
  );
}

function PanelMessage({ title, body }: { title: string; body: string }) {
  return (
    <div className="flex flex-col items-center gap-1 px-4 py-10 text-center">
      <p className="text-sm font-semibold text-fg">{title}</p>
      <p className="text-xs leading-relaxed text-fg-muted">{body}</p>
    </div>
  );
}

// `miniChat`: whether the window has the mini-chat panel, which the caught-up
// card asks what to focus on; without it that card is shown, not offered.
export function NotificationsPanel({ miniChat = false }: { miniChat?: boolean }) {
  const open = useAppStore((state) => state.notificationsPanelOpen);
  if (!open || typeof document === "undefined") return null;
  return createPortal(<OpenNotificationsPanel miniChat={miniChat} />, document.body);
}

function OpenNotificationsPanel({ miniChat }: { miniChat: boolean }) {
  const navigate = useShellNavigate();
  const store = useAppStore.getState();
  const close = () => store.setNotificationsPanelOpen(false);
  const filterId = useAppStore((state) => state.contextPanelNotificationsProjectFilterId);
  const context = useAppStore((state) => state.workspaceContext);
  const attention = useNotificationAttention();
  const { projects, visibleNotificationItems: visible, attentionCount, notificationChipStats: chips } = attention;
  const projectNames = useMemo(() => new Map(projects.map((project) => [project.id, project.name])), [projects]);
  const projectsById = useMemo(() => new Map(projects.map((project) => [project.id, project])), [projects]);
  const groups = groupCards(
    visible,
    projects.map((project) => project.id),
    projectNames,
    filterId,
  );
  const clearable = visible.filter((card) => card.id !== caughtUpCardId);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") useAppStore.getState().setNotificationsPanelOpen(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const dismiss = (card: NotificationCard) =>
    store.dismissContextPanelNotification({ id: card.id, signature: notificationSignature(card) });
  const activate = (card: NotificationCard) => {
    if (card.id === caughtUpCardId) {
      store.requestMiniChatPrompt(caughtUpPrompt);
      return;
    }
    const contextProject = context.kind === "none" ? null : context.projectId;
    navigateToNotificationTarget(
      navigate,
      card.navigationTarget,
      card.projectId ?? filterId ?? contextProject ?? projects[0]?.id ?? null,
    );
    close();
  };

  let content;
  if (!attention.projectsLoading && projects.length === 0) {
    content = (
      <PanelMessage
        title="Create a project to load notifications"
        body="Project signals, setup gaps, and timely tips appear here once you have projects. Filter by project or leave it on All Projects to see everything."
      />
    );
  } else if (attention.projectsLoading || (attention.summariesLoading && visible.length === 0)) {
    content = <p className="px-4 py-10 text-center text-xs text-fg-muted">Loading notifications...</p>;
  } else if (visible.length === 0) {
    content = (
      <PanelMessage
        title="Notifications cleared"
        body="Dismissed items stay hidden until the underlying status changes."
      />
    );
  } else {
    content = groups.map((group) => (
      <section key={group.key} className="flex flex-col gap-1.5" aria-label={group.projectName ?? undefined}>
        {group.projectName !== null && (
          <NotificationGroupHeader
            projectName={group.projectName}
            projectBadge={projectBadge(projectsById.get(group.key), "xs", false)}
          />
        )}
        {group.cards.map((card) => (
          <NotificationCardRow
            key={card.id}
            card={card}
            onActivate={card.id === caughtUpCardId && !miniChat ? null : activate}
            onDismiss={dismiss}
            projectBadge={
              card.scope === "project" && card.projectId
                ? projectBadge(projectsById.get(card.projectId), "sm", true)
                : undefined
            }
            showProject={!filterId}
          />
        ))}
      </section>
    ));
  }

  return (
    <div
      className="fixed inset-0 z-[120] bg-black/25"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) close();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Notifications"
        className="absolute top-12 right-3 flex h-[min(32rem,calc(100vh-4.5rem))] w-[calc(100vw-1.5rem)] max-w-[22rem] flex-col overflow-hidden rounded-xl border border-line bg-surface shadow-2xl"
      >
        <header className="flex items-center gap-2 border-b border-line px-4 py-3">
          <h2 className="flex-1 text-sm font-semibold text-fg">
            Notifications
            {attentionCount > 0 && <span className="ml-1.5 text-red-600 dark:text-red-400">({attentionCount})</span>}
          </h2>
          <button
            type="button"
            aria-label="Close notifications"
            className="rounded-md p-1 text-fg-muted hover:bg-surface-muted hover:text-fg"
            onClick={close}
          >
            <X className="size-4" aria-hidden />
          </button>
        </header>
        <div className="flex flex-col gap-2 border-b border-line px-4 py-2.5">
          <div className="flex items-center gap-2">
            <div className="min-w-0 flex-1">
              <NotificationProjectFilter
                projects={projects}
                filterId={filterId}
                disabled={attention.projectsLoading}
                onChange={(id) => store.setContextPanelNotificationsProjectFilterId(id)}
              />
            </div>
            {clearable.length > 0 && (
              <Button
                variant="ghost"
                className="h-8 px-2.5 text-xs"
                onClick={() =>
                  store.clearAllContextPanelNotifications(
                    clearable.map((card) => ({ id: card.id, signature: notificationSignature(card) })),
                  )
                }
              >
                Clear all
              </Button>
            )}
          </div>
          {chipOrder.some(([key]) => chips[key] > 0) && (
            <ul className="flex flex-wrap gap-1.5" aria-label="Notification categories">
              {chipOrder
                .filter(([key]) => chips[key] > 0)
                .map(([key, label]) => (
                  <li
                    key={key}
                    className="flex items-center gap-1 rounded-full bg-surface-muted px-2 py-0.5 text-[0.6875rem] font-medium text-fg-muted"
                  >
                    {label}
                    <span className="font-semibold text-fg">{chips[key]}</span>
                  </li>
                ))}
            </ul>
          )}
        </div>
        <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto px-3 py-3">
          {content}
          <FocusedContext />
        </div>
      </div>
    </div>
  );
}
