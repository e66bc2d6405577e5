// What the project writes tell the rest of the window after they succeed or
// fail: a history event, a toast and the new name for open editor tabs. The shell
// registers its handlers at start-up; until it does, nothing is shown.
export interface ProjectHistoryEvent {
  action: "created" | "updated" | "deleted";
  entityType: "project";
  entityId: string;
  projectId: string;
  projectName: string;
  title: string;
  timestamp: string;
}

export interface ProjectToast {
  variant: "success" | "error";
  title: string;
  body: string;
}

export interface ProjectFeedback {
  recordEvent(event: ProjectHistoryEvent): void;
  showToast(toast: ProjectToast): void;
  renameProjectTabs(projectId: string, name: string): void;
  errorMessageOf(error: unknown): string;
}

export const fallbackErrorMessage = "Something went wrong. Please try again.";

function defaultErrorMessage(error: unknown): string {
  if (typeof error === "string" && error.trim()) return error;
  if (error instanceof Error && error.message.trim()) return error.message;
  return fallbackErrorMessage;
}

const silent: ProjectFeedback = {
  recordEvent: () => undefined,
  showToast: () => undefined,
  renameProjectTabs: () => undefined,
  errorMessageOf: defaultErrorMessage,
};

let feedback: ProjectFeedback = silent;

export function setProjectFeedback(next: Partial<ProjectFeedback> | null): void {
  feedback = next ? { ...silent, ...next } : silent;
}

export function projectFeedback(): ProjectFeedback {
  return feedback;
}
