// A text that follows another once it has stopped changing for `delayMs`: a
// search runs for what the user paused on, not for every key on the way there.
// Emptying the text follows at once, so clearing a search never waits.
import { useEffect, useState } from "react";

export function useSettledText(text: string, delayMs: number): string {
  const [settled, setSettled] = useState(text);
  useEffect(() => {
    if (text.trim() === "") {
      setSettled(text);
      return;
    }
    const timer = window.setTimeout(() => setSettled(text), delayMs);
    return () => window.clearTimeout(timer);
  }, [text, delayMs]);
  return settled;
}
