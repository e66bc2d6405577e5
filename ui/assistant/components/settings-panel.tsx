// The heading and card frames shared by the two AI categories of the settings page.
import type { ReactNode } from "react";
import { Card } from "../../components";

// The settings page passes its Save and Reset buttons as `actions`.
export function SectionHeading({
  id,
  title,
  description,
  actions,
}: {
  id: string;
  title: string;
  description: string;
  actions?: ReactNode;
}) {
  return (
    <div className="flex items-start justify-between gap-4 border-b border-line pb-4">
      <div className="min-w-0 flex-1 space-y-1">
        <h2 id={id} className="text-lg font-semibold text-fg">
          {title}
        </h2>
        <p className="max-w-2xl text-sm text-fg-muted">{description}</p>
      </div>
      {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
    </div>
  );
}

export function SettingsCard({
  title,
  description,
  actions,
  children,
}: {
  title: string;
  description?: ReactNode;
  actions?: ReactNode;
  children: ReactNode;
}) {
  return (
    <Card className="space-y-3">
      <div className="flex items-start justify-between gap-3">
        <div>
          <h3 className="text-sm font-semibold text-fg">{title}</h3>
          {description && <div className="text-xs text-fg-muted">{description}</div>}
        </div>
        {actions}
      </div>
      {children}
    </Card>
  );
}
