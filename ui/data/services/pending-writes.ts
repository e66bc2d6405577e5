// Writes that a page holds back for a moment (an autosave waiting on its delay)
// and that must still reach the database when the page goes away: before the
// window closes, on the page's pagehide, or when an editor leaves. An editor
// registers a flush while it holds such a write; `flushPendingWrites` runs
// every flush at once and settles when all have, failures included, so one
// failing write never holds back the others.
type Flush = () => unknown;

const flushes = new Set<Flush>();

export function registerPendingWrite(flush: Flush): () => void {
  flushes.add(flush);
  return () => {
    flushes.delete(flush);
  };
}

export async function flushPendingWrites(): Promise<void> {
  const running = [...flushes].map((flush) => Promise.resolve().then(flush));
  await Promise.allSettled(running);
}
