// The progression service and its rules are not needed to draw the first
// frame, so the window loads them once `ready` settles. An action reported
// before then is held and recorded as soon as they are in.
import type { QueryClient } from "@tanstack/react-query";
import { reportAction, setActionRecorder, type ActionRequest } from "../../data";

export function registerProgressionLater(queryClient: QueryClient, ready: Promise<unknown>): Promise<void> {
  const registered = ready
    .then(() => import("./register-progression"))
    .then(({ registerProgression }) => registerProgression(queryClient));
  setActionRecorder(async (request: ActionRequest) => {
    await registered;
    reportAction(request);
  });
  return registered;
}
