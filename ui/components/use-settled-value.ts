// A value that follows its source once the source has stopped changing for a
// while: a search runs, and is recorded, for what the user finished typing,
// not for every keystroke on the way there.
import { useEffect, useState } from "react";

export const typingPauseMs = 400;

export function useSettledValue<T>(value: T, delayMs: number = typingPauseMs): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delayMs);
    return () => clearTimeout(timer);
  }, [value, delayMs]);
  return settled;
}
