// The workspace XP panel of the home page: the user's bar with the ladder and
// the level rewards, optionally with an inline switch that hides the bar.
import { useState } from "react";
import { buildProgressionCard } from "../rules/progression-card";
import type { LevelStep } from "../rules/levels";
import type { ProgressionProfile } from "../types";
import { WorkspaceMomentumBar } from "./project-momentum-header";

export interface WorkspaceXpPanelProps {
  label: string;
  ladder: readonly LevelStep[];
  profile: ProgressionProfile | null | undefined;
  loading: boolean;
  offerToggle?: boolean;
}

export function WorkspaceXpPanel({ label, profile, loading, offerToggle = false }: WorkspaceXpPanelProps) {
  const [shown, setShown] = useState(true);
  let body;
  if (offerToggle && !shown) body = <p className="text-xs text-fg-muted">XP bar is currently hidden.</p>;
  else if (profile) body = <WorkspaceMomentumBar card={buildProgressionCard(profile)} scopeLabel={label} />;
  else body = <p className="text-xs text-fg-muted">{loading ? "Loading XP…" : "XP data is not available yet."}</p>;
  return (
    <section aria-label={`${label} XP`} className="flex flex-col gap-2 rounded-xl border border-line bg-surface p-4">
      {offerToggle && (
        <label className="flex items-center gap-2 self-end text-xs text-fg-muted">
          <input type="checkbox" checked={shown} onChange={(event) => setShown(event.target.checked)} />
          Show Progress Bar
        </label>
      )}
      {body}
    </section>
  );
}
