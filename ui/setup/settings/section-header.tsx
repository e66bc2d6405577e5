// The header every settings category opens with: its title and description,
// and on the right the shared action buttons when the category has them.
import type { ReactNode } from "react";
import { Check, Loader2 } from "lucide-react";
import { Button } from "../../components";

export function SectionHeader({
  title,
  description,
  actions,
}: {
  title: string;
  description: string;
  actions?: ReactNode;
}) {
  return (
    <div className="flex items-start justify-between gap-4 border-b border-line pb-4">
      <div className="min-w-0 flex-1 space-y-1">
        <h2 className="text-lg font-semibold text-fg">{title}</h2>
        <p className="max-w-2xl text-sm text-fg-muted">{description}</p>
      </div>
      {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
    </div>
  );
}

export interface SettingsActions {
  onReset: () => void;
  onSave: () => void;
  saving: boolean;
  saved: boolean;
}

export function SettingsActionButtons({ onReset, onSave, saving, saved }: SettingsActions) {
  return (
    <>
      <Button variant="secondary" onClick={onReset}>
        Reset
      </Button>
      <Button onClick={onSave} disabled={saving} className={saved ? "bg-emerald-600 hover:bg-emerald-600" : undefined}>
        {saving && <Loader2 className="size-4 animate-spin" aria-hidden />}
        {saved && <Check className="size-4" aria-hidden />}
        {saved ? "Saved" : "Save settings"}
      </Button>
    </>
  );
}

export function SettingsBox({
  title,
  description,
  children,
}: {
  title: string;
  description: string;
  children?: ReactNode;
}) {
  return (
    <section className="space-y-3 rounded-lg border border-line bg-surface p-4">
      <div className="space-y-1">
        <h3 className="text-sm font-semibold text-fg">{title}</h3>
        <p className="text-sm text-fg-muted">{description}</p>
      </div>
      {children}
    </section>
  );
}
