// Short celebration toasts of the momentum mode, in their own column above the
// app toasts. They cannot be held or closed: each leaves 4.2 s after it came.
import { useEffect, useRef, useState } from "react";
import { CircleCheck, Gift, Sparkles } from "lucide-react";
import {
  celebrationEvent,
  celebrationLifetimeMs,
  celebrationToasts,
  type Celebration,
} from "../../components/celebration";

const maxCelebrationsShown = 4;

function CelebrationIcon({ tone }: { tone?: string }) {
  const Icon = tone === "reward" ? Gift : tone === "success" ? CircleCheck : Sparkles;
  return <Icon className="size-4" aria-hidden />;
}

export function CelebrationToastHost() {
  const [shown, setShown] = useState<Celebration[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const running = timers.current;
    const onCelebration = (event: Event) => {
      const arrived = celebrationToasts((event as CustomEvent<unknown>).detail);
      if (arrived.length === 0) return;
      setShown((current) => [...current, ...arrived].slice(-maxCelebrationsShown));
      for (const item of arrived) {
        const timer = setTimeout(() => {
          running.delete(timer);
          setShown((current) => current.filter((entry) => entry.id !== item.id));
        }, celebrationLifetimeMs);
        running.add(timer);
      }
    };
    window.addEventListener(celebrationEvent, onCelebration);
    return () => {
      window.removeEventListener(celebrationEvent, onCelebration);
      for (const timer of running) clearTimeout(timer);
      running.clear();
    };
  }, []);

  if (shown.length === 0) return null;
  return (
    <div className="pointer-events-none fixed top-4 right-4 z-[160] flex w-[calc(100vw-2rem)] max-w-[24rem] flex-col gap-2">
      {shown.map((item) => (
        <div
          key={item.id}
          role="status"
          className="flex items-start gap-3 rounded-xl border border-line bg-surface p-3 shadow-lg"
        >
          <span className="flex size-8 shrink-0 items-center justify-center rounded-lg bg-violet-100 text-violet-700 dark:bg-violet-500/15 dark:text-violet-300">
            <CelebrationIcon tone={item.tone} />
          </span>
          <div className="min-w-0 flex-1 pt-0.5">
            <p className="text-sm font-semibold text-fg">{item.title}</p>
            {item.body && <p className="mt-0.5 text-sm break-words text-fg-muted">{item.body}</p>}
          </div>
        </div>
      ))}
    </div>
  );
}
