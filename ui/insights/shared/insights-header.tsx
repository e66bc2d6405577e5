// The header every insight panel opens with: the eyebrow, its title and line,
// and the panel's controls on the right.
import type { ReactNode } from "react";

export function InsightsHeader({
  title,
  description,
  children,
}: {
  title: string;
  description: string;
  children?: ReactNode;
}) {
  return (
    <header className="flex flex-wrap items-end justify-between gap-3">
      <div>
        <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Insights</p>
        <h1 className="text-2xl font-semibold">{title}</h1>
        <p className="text-sm text-fg-muted">{description}</p>
      </div>
      {children && <div className="flex flex-wrap items-center gap-2">{children}</div>}
    </header>
  );
}
