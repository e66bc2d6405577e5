// The notification engine and its panel are not needed to draw the first
// frame: the count on the title bar arrives with the projects' facts anyway,
// and the panel only when it is opened. The engine's code is asked for once
// the first frame is painted, so neither its loading nor its first run
// delays that frame; both draw nothing while they load.
import { lazy, Suspense, useEffect, useState } from "react";
import { useAppStore } from "../../stores";

const AttentionCount = lazy(async () => ({
  default: (await import("./use-notification-attention")).AttentionCountWriter,
}));
const Panel = lazy(async () => ({ default: (await import("./notifications-panel")).NotificationsPanel }));

function useFirstFramePainted(): boolean {
  const [painted, setPainted] = useState(false);
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => (timer = setTimeout(() => setPainted(true), 0)));
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, []);
  return painted;
}

export function LazyAttentionCountWriter() {
  const painted = useFirstFramePainted();
  if (!painted) return null;
  return (
    <Suspense fallback={null}>
      <AttentionCount />
    </Suspense>
  );
}

export function LazyNotificationsPanel({ miniChat }: { miniChat: boolean }) {
  const open = useAppStore((state) => state.notificationsPanelOpen);
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <Panel miniChat={miniChat} />
    </Suspense>
  );
}
