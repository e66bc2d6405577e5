// Time-driven bits of the momentum views: the countdown to the next local
// midnight (when missions and streak days turn over), and the "+XP" badge
// shown for a moment after a bar's XP grows.
import { useEffect, useRef, useState } from "react";
import { nextLocalMidnight } from "../rules/calendar";

export function useNow(intervalMs: number): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), intervalMs);
    return () => clearInterval(timer);
  }, [intervalMs]);
  return now;
}

export interface MidnightCountdown {
  remainingMs: number;
  label: string;
  resetsAt: Date;
  warning: boolean;
}

const twoDigits = (value: number) => String(value).padStart(2, "0");

export function midnightCountdown(now: Date): MidnightCountdown {
  const resetsAt = nextLocalMidnight(now);
  const remainingMs = Math.max(0, resetsAt.getTime() - now.getTime());
  const seconds = Math.floor(remainingMs / 1000);
  const label = `${twoDigits(Math.floor(seconds / 3600))}:${twoDigits(Math.floor((seconds % 3600) / 60))}:${twoDigits(seconds % 60)}`;
  return { remainingMs, label, resetsAt, warning: remainingMs <= 12 * 3_600_000 };
}

export const xpGainBadgeMs = 2_200;

// The gain since the previous render with more XP, shown for 2.2 s; a new
// gain restarts the timer.
export function useXpGain(currentXp: number | undefined): number | null {
  const previous = useRef<number | undefined>(undefined);
  const [gain, setGain] = useState<number | null>(null);
  useEffect(() => {
    const before = previous.current;
    previous.current = currentXp;
    if (before === undefined || currentXp === undefined || currentXp <= before) return;
    setGain(currentXp - before);
    const timer = setTimeout(() => setGain(null), xpGainBadgeMs);
    return () => clearTimeout(timer);
  }, [currentXp]);
  return gain;
}
