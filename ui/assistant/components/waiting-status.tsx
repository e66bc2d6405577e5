// The line shown before a reply's first words: a phrase that changes every
// five seconds, so a slow model still looks alive.
import { useEffect, useState } from "react";

export const waitingPhrases = [
  "Interpreting query",
  "Expanding request context",
  "Clarifying the request intent",
  "Mapping the problem space",
  "Identifying the best angle",
  "Weighing relevant context",
  "Checking for missing signals",
  "Drafting a focused response",
  "Shaping a clear answer",
  "Preparing a useful response",
] as const;

export function WaitingStatus() {
  const [at, setAt] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setAt((current) => (current + 1) % waitingPhrases.length), 5000);
    return () => clearInterval(timer);
  }, []);
  return (
    <p className="animate-pulse text-sm text-fg-muted" role="status">
      {waitingPhrases[at]}…
    </p>
  );
}
