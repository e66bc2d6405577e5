// The transient feedback drawn over the main frame: app toasts, celebration
// toasts and the mission dialog, mounted once by the root layout.
import { CelebrationToastHost } from "./celebration-toast-host";
import { MissionCompleteModal } from "./mission-complete-modal";
import { ToastHost } from "./toast-host";

export function ShellOverlays() {
  return (
    <>
      <ToastHost />
      <CelebrationToastHost />
      <MissionCompleteModal />
    </>
  );
}
