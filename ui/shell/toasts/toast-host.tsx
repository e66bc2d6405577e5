// Draws the app toasts raised through `showToast`: at most four, newest at the
// bottom, each removed after its lifetime. Pointing at a toast holds it; leaving
// it starts a whole new lifetime, so a toast being read never vanishes.
import { useCallback, useEffect, useRef, useState } from "react";
import { CircleAlert, CircleCheck, Info, TriangleAlert, X, type LucideIcon } from "lucide-react";
import { cx } from "../../components";
import { appToastEvent, toastTiming, type AppToast } from "../../components/show-toast";

export const maxToastsShown = 4;

interface ToneLook {
  icon: LucideIcon;
  square: string;
}

const toneLooks: Record<string, ToneLook> = {
  success: {
    icon: CircleCheck,
    square: "bg-emerald-100 text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300",
  },
  error: { icon: CircleAlert, square: "bg-rose-100 text-rose-700 dark:bg-rose-500/15 dark:text-rose-300" },
  warning: { icon: TriangleAlert, square: "bg-orange-100 text-orange-700 dark:bg-orange-500/15 dark:text-orange-300" },
};
const infoLook: ToneLook = { icon: Info, square: "bg-sky-100 text-sky-700 dark:bg-sky-500/15 dark:text-sky-300" };

export function toastToneLook(tone: string): ToneLook {
  return (Object.hasOwn(toneLooks, tone) && toneLooks[tone]) || infoLook;
}

// The array items of an event detail that can be drawn as toasts.
export function readToastDetail(detail: unknown): AppToast[] {
  if (!Array.isArray(detail)) return [];
  return detail.filter(
    (item): item is AppToast =>
      typeof item === "object" &&
      item !== null &&
      typeof item.id === "string" &&
      typeof item.title === "string" &&
      typeof item.body === "string",
  );
}

function lifetimeOf(toast: AppToast): number {
  return typeof toast.lifetimeMs === "number" && Number.isFinite(toast.lifetimeMs) && toast.lifetimeMs > 0
    ? toast.lifetimeMs
    : toastTiming.defaultLifetimeMs;
}

export function ToastHost() {
  const [toasts, setToasts] = useState<AppToast[]>([]);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  const stopTimer = useCallback((id: string) => {
    const timer = timers.current.get(id);
    if (timer !== undefined) clearTimeout(timer);
    timers.current.delete(id);
  }, []);

  const remove = useCallback(
    (id: string) => {
      stopTimer(id);
      setToasts((shown) => shown.filter((toast) => toast.id !== id));
    },
    [stopTimer],
  );

  const startTimer = useCallback(
    (toast: AppToast) => {
      stopTimer(toast.id);
      timers.current.set(
        toast.id,
        setTimeout(() => remove(toast.id), lifetimeOf(toast)),
      );
    },
    [remove, stopTimer],
  );

  useEffect(() => {
    const running = timers.current;
    const onToast = (event: Event) => {
      const arrived = readToastDetail((event as CustomEvent<unknown>).detail);
      if (arrived.length === 0) return;
      arrived.forEach(startTimer);
      setToasts((shown) => {
        const next = [...shown, ...arrived];
        for (const dropped of next.slice(0, Math.max(0, next.length - maxToastsShown))) stopTimer(dropped.id);
        return next.slice(-maxToastsShown);
      });
    };
    window.addEventListener(appToastEvent, onToast);
    return () => {
      window.removeEventListener(appToastEvent, onToast);
      for (const timer of running.values()) clearTimeout(timer);
      running.clear();
    };
  }, [startTimer, stopTimer]);

  if (toasts.length === 0) return null;
  return (
    <div className="pointer-events-none fixed top-20 right-4 z-[170] flex w-[calc(100vw-2rem)] max-w-[24rem] flex-col gap-2">
      {toasts.map((toast) => {
        const look = toastToneLook(toast.tone);
        const Icon = look.icon;
        return (
          <div
            key={toast.id}
            role="status"
            className="pointer-events-auto flex items-start gap-3 rounded-xl border border-line bg-surface p-3 shadow-lg"
            onMouseEnter={() => stopTimer(toast.id)}
            onMouseLeave={() => startTimer(toast)}
          >
            <span className={cx("flex size-8 shrink-0 items-center justify-center rounded-lg", look.square)}>
              <Icon className="size-4" aria-hidden />
            </span>
            <div className="min-w-0 flex-1 pt-0.5">
              <p className="text-sm font-semibold text-fg">{toast.title}</p>
              <p className="mt-0.5 text-sm break-words text-fg-muted">{toast.body}</p>
            </div>
            <button
              type="button"
              aria-label="Dismiss toast"
              className="rounded-md p-1 text-fg-subtle hover:bg-surface-muted hover:text-fg"
              onClick={() => remove(toast.id)}
            >
              <X className="size-3.5" aria-hidden />
            </button>
          </div>
        );
      })}
    </div>
  );
}
