// The heading and card frames shared by the two AI categories of the settings page.
import type { ReactNode } from "react";
import { Card } from "../../components";

export function SectionHeading({ id, title, description }: { id: string; title: string; description: string }) {
  return (
    <div>
      <h2 id={id} className="text-lg font-semibold text-fg">{title}</h2>
      <p className="text-sm text-fg-muted">{description}</p>
    </div>
  );
}

export function SettingsCard({ title, description, actions, children }: {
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
