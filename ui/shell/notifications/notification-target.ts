// Where activating a notification card leads. Targets inside a project need
// its id; without one only the workspace-wide pages can be reached.
import type { ShellNavigate } from "../../routing";
import type { NotificationTarget } from "./notification-types";

export function notificationTargetPath(
  target: NotificationTarget,
  projectId: string | null | undefined,
): string | null {
  if (target.kind === "about") return "/about";
  if (target.kind === "account-sync") return "/account?section=sync";
  const project = projectId?.trim();
  if (!project) return target.kind === "insights" ? "/insights" : null;
  const base = `/projects/${encodeURIComponent(project)}`;
  switch (target.kind) {
    case "insights":
      return target.panel ? `${base}/insights/${target.panel}` : null;
    case "planning":
      return target.frameworkId ? `${base}/planning/${encodeURIComponent(target.frameworkId)}` : null;
    case "section":
      return target.section ? `${base}/${target.section}` : null;
    case "artifact":
      return target.artifactId ? `${base}/actions/${encodeURIComponent(target.artifactId)}` : null;
  }
}

export function navigateToNotificationTarget(
  navigate: ShellNavigate,
  target: NotificationTarget,
  projectId: string | null | undefined,
): void {
  const path = notificationTargetPath(target, projectId);
  if (!path) return;
  const [to = path, query = ""] = path.split("?");
  navigate(to, Object.fromEntries(new URLSearchParams(query)));
}
