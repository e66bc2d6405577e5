// How the data layer reports progression actions without depending on the
// momentum mode: the momentum service registers its `recordAction` here at
// start-up. Reports are never awaited and their failures are ignored, so they
// can never fail or slow down the change they describe.
import type { JsonObject } from "../api/conventions";

export interface ActionRequest {
  action: string;
  entityId?: string;
  metadata?: JsonObject;
  occurredAt: string;
  projectId?: string;
}

export type ActionRecorder = (request: ActionRequest) => unknown;

let registeredRecorder: ActionRecorder | null = null;

export function setActionRecorder(recorder: ActionRecorder | null): void {
  registeredRecorder = recorder;
}

export function reportAction(request: ActionRequest, recorder: ActionRecorder | null = registeredRecorder): void {
  if (!recorder) return;
  void Promise.resolve()
    .then(() => recorder(request))
    .catch(() => undefined);
}
