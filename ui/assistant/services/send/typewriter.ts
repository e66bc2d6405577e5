// The typewriter that shows a streamed reply: pieces are queued as they
// arrive and moved to the screen a few characters at a time, faster once the
// reply is complete, so a reply arriving in bursts still reads smoothly.
import { findFollowUpMarker } from "../../../ai";

export const typewriterTiming = { step: 8, stepMs: 16, completeStep: 20, completeStepMs: 8, idleMs: 16 } as const;

export class Typewriter {
  private queue = "";
  private shownText = "";
  private complete = false;
  private stopped = false;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private resolveEnd: () => void = () => {};
  readonly ended: Promise<void>;

  // `show` gets the visible text: what has been shown, cut before a
  // follow-up list.
  constructor(private readonly show: (text: string) => void) {
    this.ended = new Promise((resolve) => (this.resolveEnd = resolve));
    this.schedule(0);
  }

  push(piece: string): void {
    this.queue += piece;
  }

  // Shown plus still queued: everything received so far.
  received(): string {
    return this.shownText + this.queue;
  }

  markComplete(): void {
    this.complete = true;
  }

  // Drops what is queued; the caller shows the final text itself.
  dropQueue(): void {
    this.queue = "";
  }

  stop(): void {
    this.stopped = true;
    clearTimeout(this.timer);
    this.resolveEnd();
  }

  private schedule(delay: number): void {
    this.timer = setTimeout(() => this.tick(), delay);
  }

  private tick(): void {
    if (this.stopped) return;
    if (this.queue === "") {
      if (this.complete) {
        this.stopped = true;
        this.resolveEnd();
        return;
      }
      this.schedule(typewriterTiming.idleMs);
      return;
    }
    const step = this.complete ? typewriterTiming.completeStep : typewriterTiming.step;
    this.shownText += this.queue.slice(0, step);
    this.queue = this.queue.slice(step);
    const marker = findFollowUpMarker(this.shownText);
    this.show((marker >= 0 ? this.shownText.slice(0, marker) : this.shownText).trimEnd());
    this.schedule(this.complete ? typewriterTiming.completeStepMs : typewriterTiming.stepMs);
  }
}
