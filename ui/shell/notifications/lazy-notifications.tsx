// The notification engine and its panel are not needed to draw the first
// frame: the count on the title bar arrives with the projects' facts anyway,
// and the panel only when it is opened. Both load on their own meanwhile and
// draw nothing while they load.
import { lazy, Suspense } from "react";
import { useAppStore } from "../../stores";

const AttentionCount = lazy(async () => ({ default: (await import("./use-notification-attention")).AttentionCountWriter }));
const Panel = lazy(async () => ({ default: (await import("./notifications-panel")).NotificationsPanel }));

export function LazyAttentionCountWriter() {
  return (
    <Suspense fallback={null}>
      <AttentionCount />
    </Suspense>
  );
}

export function LazyNotificationsPanel() {
  const open = useAppStore((state) => state.notificationsPanelOpen);
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <Panel />
    </Suspense>
  );
}
