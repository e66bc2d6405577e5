// The frame every hub card shares: eyebrow, title and subtitle over the
// content, an optional footer, and the empty sentence pair when there is
// nothing to show.
import type { ReactNode } from "react";
import { Card, cx } from "../../components";

export interface HubCardFrameProps {
  eyebrow: string;
  title: string;
  subtitle: string;
  tone?: "critical" | "warning" | "plain";
  empty?: { title: string; description: string } | null;
  footer?: ReactNode;
  children?: ReactNode;
}

export function HubCardFrame({ eyebrow, title, subtitle, tone = "plain", empty, footer, children }: HubCardFrameProps) {
  return (
    <Card
      aria-label={eyebrow}
      className={cx(
        "flex flex-col gap-3",
        tone === "critical" && "border-red-500/60",
        tone === "warning" && "border-amber-500/60",
      )}
    >
      <header>
        <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">{eyebrow}</p>
        <h2 className="text-lg font-semibold">{title}</h2>
        <p className="text-sm text-fg-muted">{subtitle}</p>
      </header>
      {empty ? (
        <div className="rounded-lg border border-dashed border-line px-4 py-6 text-center">
          <p className="font-medium">{empty.title}</p>
          <p className="text-sm text-fg-muted">{empty.description}</p>
        </div>
      ) : (
        children
      )}
      {footer && <footer className="border-t border-line pt-2 text-sm">{footer}</footer>}
    </Card>
  );
}
