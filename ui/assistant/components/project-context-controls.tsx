// The attached project, how each of its sources is used in a send (off, smart
// or full, each with what it holds) and which saved version of each strategy
// narrative the chat reads.
import { memo, useMemo } from "react";
import type { Project } from "../../data";
import type { FrameworkVersion } from "../../workspace/planning/planning-types";
import { frameworkKindOf, readVersionHistory } from "../../workspace/planning/framework-versions";
import { configuredArtifacts } from "../services/context/artifact-blocks";
import {
  contextSources,
  sourceLabels,
  type ContextSource,
  type SourceMode,
  type SourceModes,
} from "../services/context/context-types";
import type { ProjectContextData } from "../services/send/send-types";

export interface ProjectContextControlsProps {
  projects: readonly Project[];
  projectId: string | null;
  data: ProjectContextData | null;
  modes: SourceModes;
  versionChoices: Record<string, string>;
  disabled?: boolean;
  onProjectChange: (projectId: string | null) => void;
  onModeChange: (source: ContextSource, mode: SourceMode) => void;
  onVersionChange: (frameworkId: string, versionId: string | null) => void;
}

const modeLabels: Record<SourceMode, string> = { off: "Off", smart: "Smart", full: "Full" };
const selectClasses = "rounded border border-line bg-surface px-2 py-1 text-fg";

export const noNarrativeVersionsText =
  "No saved strategy narrative versions yet. Chat will use the latest narrative automatically.";

// What each source row says it holds; insights carry no count.
export function sourceCounts(data: ProjectContextData | null): Partial<Record<ContextSource, number>> {
  if (!data) return {};
  return {
    planning: data.narratives.length,
    knowledge: data.notes.length + data.documents.length,
    artifacts: configuredArtifacts(data.project.metadata).length,
  };
}

interface VersionedFramework {
  id: string;
  title: string;
  versions: FrameworkVersion[];
}

function versionedFrameworks(data: ProjectContextData | null): VersionedFramework[] {
  if (!data) return [];
  return data.frameworks.flatMap((framework) => {
    const kind = frameworkKindOf(framework.template.id);
    const versions = kind ? readVersionHistory(kind, framework.instance.id).versions : [];
    return versions.length > 0
      ? [{ id: framework.instance.id, title: framework.instance.title || framework.template.name, versions }]
      : [];
  });
}

export const ProjectContextControls = memo(function ProjectContextControls(props: ProjectContextControlsProps) {
  const { projects, projectId, data, modes, versionChoices, disabled, onProjectChange, onModeChange, onVersionChange } =
    props;
  const counts = useMemo(() => sourceCounts(data), [data]);
  // The version histories are read from local storage once per load of the data.
  const frameworks = useMemo(() => versionedFrameworks(data), [data]);
  return (
    <div className="flex flex-wrap items-start gap-2 text-xs text-fg-muted">
      <label className="flex items-center gap-1 py-1">
        Project
        <select
          aria-label="Project Context"
          className={selectClasses}
          value={projectId ?? ""}
          disabled={disabled}
          onChange={(event) => onProjectChange(event.target.value || null)}
        >
          <option value="">{projectId ? "None" : "No Project Selected"}</option>
          {projects.map((project) => (
            <option key={project.id} value={project.id}>
              {project.name}
            </option>
          ))}
        </select>
      </label>
      {projectId && (
        <details className="rounded border border-line p-2" data-testid="project-context-panel">
          <summary className="cursor-pointer font-medium text-fg">Project Context</summary>
          <div role="group" aria-label="Project Context sources" className="mt-2 space-y-2">
            <p>Smart includes sources only when relevant. Full always includes them.</p>
            <div className="flex flex-wrap items-center gap-3">
              {contextSources.map((source) => (
                <label key={source} className="flex items-center gap-1">
                  {sourceLabels[source]}
                  {counts[source] !== undefined && (
                    <span className="rounded bg-surface-muted px-1 tabular-nums" data-source-count={source}>
                      {counts[source]}
                    </span>
                  )}
                  <select
                    aria-label={`${sourceLabels[source]} context`}
                    className={selectClasses}
                    value={modes[source]}
                    onChange={(event) => onModeChange(source, event.target.value as SourceMode)}
                  >
                    {(Object.keys(modeLabels) as SourceMode[]).map((mode) => (
                      <option key={mode} value={mode}>
                        {modeLabels[mode]}
                      </option>
                    ))}
                  </select>
                </label>
              ))}
            </div>
            <div className="space-y-1">
              <p className="font-medium text-fg">Strategy Versions</p>
              {frameworks.length === 0 && <p>{noNarrativeVersionsText}</p>}
              {frameworks.map((framework) => (
                <label key={framework.id} className="flex items-center gap-1">
                  {framework.title}
                  <select
                    aria-label={`${framework.title} version`}
                    className={selectClasses}
                    value={versionChoices[framework.id] ?? ""}
                    onChange={(event) => onVersionChange(framework.id, event.target.value || null)}
                  >
                    <option value="">Latest version</option>
                    {framework.versions.map((version) => (
                      <option key={version.id} value={version.id}>
                        {version.label}
                      </option>
                    ))}
                  </select>
                </label>
              ))}
            </div>
          </div>
        </details>
      )}
    </div>
  );
});
