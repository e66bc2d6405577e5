// The timeline of a Gantt chart's progress view: items ordered by start (else
// due) date, placed on a range from the earliest to the latest date widened to
// include today and tomorrow.
import type { Task } from "../../data";
import { localDayOf } from "../../workspace/insights/local-dates";

const day = 86_400_000;

export interface TimelineBar {
  task: Task;
  // Percent offsets on the range; a due date alone is a marker (width 0).
  left: number | null;
  width: number;
}

export interface Timeline {
  bars: TimelineBar[];
  startMs: number;
  endMs: number;
  todayPercent: number;
  spanLabel: string;
  hasDates: boolean;
}

export function spanLabel(ms: number): string {
  const days = ms / day;
  const unit = (count: number, name: string) => `${count} ${name}${count === 1 ? "" : "s"}`;
  if (days < 1.5) return unit(1, "Day");
  if (days < 14) return unit(Math.round(days), "Day");
  if (days < 60) return unit(Math.round(days / 7), "Week");
  if (days < 730) return unit(Math.max(1, Math.round(days / 30)), "Month");
  return unit(Math.max(1, Math.round(days / 365)), "Year");
}

export function buildTimeline(tasks: readonly Task[], now = new Date()): Timeline {
  const sorted = [...tasks].sort((a, b) => {
    const ka = a.startDate ?? a.dueDate;
    const kb = b.startDate ?? b.dueDate;
    if (ka && kb && ka !== kb) return ka < kb ? -1 : 1;
    if (ka && !kb) return -1;
    if (!ka && kb) return 1;
    return a.title.localeCompare(b.title);
  });
  const times = sorted
    .flatMap((task) => [localDayOf(task.startDate), localDayOf(task.dueDate)])
    .filter((date): date is Date => date !== null)
    .map((date) => date.getTime());
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
  const hasDates = times.length > 0;
  let startMs = Math.min(...times, today);
  let endMs = Math.max(...times, today + day);
  if (endMs - startMs < day) endMs = startMs + day;
  if (!hasDates) [startMs, endMs] = [today, today + day];
  const percent = (ms: number) => ((ms - startMs) / (endMs - startMs)) * 100;
  const bars = sorted.map((task) => {
    const start = localDayOf(task.startDate)?.getTime();
    const due = localDayOf(task.dueDate)?.getTime();
    if (start !== undefined && due !== undefined) {
      return {
        task,
        left: percent(Math.min(start, due)),
        width: Math.max(8, percent(Math.max(start, due)) - percent(Math.min(start, due))),
      };
    }
    const only = start ?? due;
    return only === undefined
      ? { task, left: null, width: 0 }
      : { task, left: percent(only), width: start !== undefined ? 8 : 0 };
  });
  return {
    bars,
    startMs,
    endMs,
    todayPercent: Math.min(92, Math.max(8, percent(today))),
    spanLabel: spanLabel(endMs - startMs),
    hasDates,
  };
}
