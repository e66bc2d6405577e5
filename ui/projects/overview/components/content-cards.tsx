// The overview cards that page through the project's content one entry at a
// time: strategy frameworks, knowledge files and artifacts. An entry links to
// its page once that page exists.
import { useMemo } from "react";
import { openKnowledgeItem } from "../../../routing";
import { openArtifact, openFramework } from "../../../routing/project-navigation";
import { ArtifactPreview } from "./artifact-preview";
import {
  knowledgeCardEntries,
  knowledgeCardPreview,
  readProjectArtifacts,
  relativeDay,
  strategyCardEntries,
  artifactTypeLabel,
} from "../services/project-overview-model";
import { CardHead, Chip, EmptyText, LinkRow, StepControls, useStepper } from "./card-parts";
import type { ProjectCardProps } from "./project-card-types";

export function StrategyCard(props: ProjectCardProps) {
  const entries = strategyCardEntries(props.data.frameworks, props.data.narratives);
  const stepper = useStepper(entries.length);
  const entry = entries[stepper.index];
  const description =
    entries.length > 0
      ? props.description
      : "Add a strategy framework to start turning project context into reusable direction.";
  if (!entry) {
    const summary = props.data.narratives[0]?.summary.trim();
    return (
      <div className="space-y-3">
        <CardHead title={props.title} description={description} />
        <EmptyText>
          {summary ||
            "No strategy summary yet. Add a strategy framework to start building reusable narrative context for this project."}
        </EmptyText>
      </div>
    );
  }
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      <CardHead title={props.title} description={description} />
      <LinkRow
        href={`/projects/${props.data.project.id}/planning/${entry.frameworkId}`}
        onOpen={() => openFramework(props.navigate, props.data.project.id, entry.frameworkId)}
        className="min-h-0 flex-1 space-y-1 overflow-y-auto border border-line p-3"
      >
        <span className="flex flex-wrap items-center gap-2">
          <span className="text-sm font-semibold text-fg">{entry.name}</span>
          <Chip>{entry.templateName}</Chip>
        </span>
        <span className="line-clamp-5 block text-sm text-fg-muted">{entry.preview}</span>
      </LinkRow>
      <StepControls
        index={stepper.index}
        count={entries.length}
        noun="strategy framework"
        onPrevious={stepper.previous}
        onNext={stepper.next}
        extra={`Updated ${relativeDay(entry.updatedAt)}`}
      />
    </div>
  );
}

export function KnowledgeCard(props: ProjectCardProps) {
  const { notes, documents } = props.data;
  const entries = useMemo(() => knowledgeCardEntries(notes, documents), [notes, documents]);
  const stepper = useStepper(entries.length);
  const entry = entries[stepper.index];
  const newest = entries[0];
  const description = newest ? `${newest.title} was updated ${relativeDay(newest.updatedAt)}.` : props.description;
  if (!entry) {
    return (
      <div className="space-y-3">
        <CardHead title={props.title} description={description} />
        <EmptyText>No project files yet. Add documents or create a markdown note in the Knowledge Base.</EmptyText>
      </div>
    );
  }
  const projectId = props.data.project.id;
  const itemType = entry.kind === "Note" ? "note" : "document";
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      <CardHead title={props.title} description={description} />
      <LinkRow
        href={`/projects/${projectId}/knowledge/${itemType}/${entry.id}`}
        onOpen={() => openKnowledgeItem(props.navigate, projectId, itemType, entry.id)}
        className="min-h-0 flex-1 space-y-1 overflow-y-auto border border-line p-3"
      >
        <span className="flex flex-wrap items-center gap-2">
          <span className="text-sm font-semibold text-fg">{entry.title}</span>
          <Chip>{entry.kind}</Chip>
        </span>
        <span className="line-clamp-5 block text-sm text-fg-muted">{knowledgeCardPreview(entry)}</span>
      </LinkRow>
      <StepControls
        index={stepper.index}
        count={entries.length}
        noun="knowledge file"
        onPrevious={stepper.previous}
        onNext={stepper.next}
        extra={`Updated ${relativeDay(entry.updatedAt)}`}
      />
    </div>
  );
}

export function ArtifactsCard(props: ProjectCardProps) {
  const { metadata } = props.data.project;
  // Read once per change, so the preview's own reading of the tasks is kept between renders.
  const artifacts = useMemo(
    () => readProjectArtifacts(metadata).sort((left, right) => left.title.localeCompare(right.title)),
    [metadata],
  );
  const stepper = useStepper(artifacts.length);
  const artifact = artifacts[stepper.index];
  if (!artifact) {
    return (
      <div className="space-y-3">
        <CardHead title={props.title} description={props.description} />
        <EmptyText>No artifacts yet. Add a Kanban board, Gantt chart, or risk register to preview it here.</EmptyText>
      </div>
    );
  }
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3">
      <CardHead title={props.title} description={props.description} />
      <LinkRow
        href={`/projects/${props.data.project.id}/actions/${artifact.id}`}
        onOpen={() => openArtifact(props.navigate, props.data.project.id, artifact.id)}
        className="min-h-0 flex-1 space-y-2 overflow-y-auto border border-line p-3"
      >
        <span className="flex flex-wrap items-center gap-2">
          <span className="text-sm font-semibold text-fg">{artifact.title}</span>
          <Chip>{artifactTypeLabel(artifact.type)}</Chip>
        </span>
        {artifact.description && (
          <span className="line-clamp-2 block text-sm text-fg-muted">{artifact.description}</span>
        )}
        <ArtifactPreview artifact={artifact} tasks={props.data.tasks} />
      </LinkRow>
      <StepControls
        index={stepper.index}
        count={artifacts.length}
        noun="artifact"
        onPrevious={stepper.previous}
        onNext={stepper.next}
      />
    </div>
  );
}
