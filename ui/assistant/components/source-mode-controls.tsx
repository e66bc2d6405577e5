// The attached project and how each of its sources is used in a send: off,
// smart (only what the question calls for) or full.
import type { Project } from "../../data";
import { contextSources, sourceLabels, type SourceMode, type SourceModes } from "../services/context/context-types";

export interface SourceModeControlsProps {
  projects: readonly Project[];
  projectId: string | null;
  modes: SourceModes;
  onProjectChange: (projectId: string | null) => void;
  onModeChange: (source: keyof SourceModes, mode: SourceMode) => void;
}

const modeLabels: Record<SourceMode, string> = { off: "Off", smart: "Smart", full: "Full" };

export function SourceModeControls({ projects, projectId, modes, onProjectChange, onModeChange }: SourceModeControlsProps) {
  return (
    <div className="flex flex-wrap items-center gap-3 text-xs text-fg-muted">
      <label className="flex items-center gap-1">
        Project
        <select
          aria-label="Project Context"
          className="rounded border border-line bg-surface px-2 py-1 text-fg"
          value={projectId ?? ""}
          onChange={(event) => onProjectChange(event.target.value || null)}
        >
          <option value="">No project</option>
          {projects.map((project) => <option key={project.id} value={project.id}>{project.name}</option>)}
        </select>
      </label>
      {projectId && contextSources.map((source) => (
        <label key={source} className="flex items-center gap-1">
          {sourceLabels[source]}
          <select
            aria-label={`${sourceLabels[source]} context`}
            className="rounded border border-line bg-surface px-2 py-1 text-fg"
            value={modes[source]}
            onChange={(event) => onModeChange(source, event.target.value as SourceMode)}
          >
            {(Object.keys(modeLabels) as SourceMode[]).map((mode) => <option key={mode} value={mode}>{modeLabels[mode]}</option>)}
          </select>
        </label>
      ))}
    </div>
  );
}
