// The overview cards that summarise the project as a whole: the setup
// checklist, recent activity and the stats sentences.
import { useMemo } from "react";
import { Check, Circle } from "lucide-react";
import { ActivityList, Button } from "../../../components";
import { recommendationsFromToday } from "../../../data";
import { openProjectSection } from "../../../routing";
import {
  artifactTypeLabel,
  freshnessText,
  newestProjectTime,
  plural,
  projectSetupItems,
  readProjectArtifacts,
  type SetupItem,
} from "../services/project-overview-model";
import { frameworkDisplayName } from "../../../workspace/planning/framework-names";
import { isProjectSectionBuilt } from "../services/project-sections";
import { CardHead, EmptyText } from "./card-parts";
import type { ProjectCardProps } from "./project-card-types";

function setupFix(item: SetupItem, props: ProjectCardProps): { label: string; run(): void } | null {
  const projectId = props.data.project.id;
  if (item.id === "description") return { label: "Add description", run: props.onEditProject };
  if (item.id === "knowledge" && isProjectSectionBuilt("knowledge")) {
    return { label: "Open knowledge", run: () => openProjectSection(props.navigate, projectId, "knowledge") };
  }
  if (item.id === "strategy" && isProjectSectionBuilt("planning")) {
    return { label: "Open strategy", run: () => openProjectSection(props.navigate, projectId, "planning") };
  }
  if (item.id === "artifact" && isProjectSectionBuilt("actions")) {
    return { label: "Add artifact", run: () => openProjectSection(props.navigate, projectId, "actions") };
  }
  return null;
}

export function ProjectSetupCard(props: ProjectCardProps) {
  const { data } = props;
  const items = projectSetupItems({
    project: data.project,
    frameworkCount: data.frameworks.length,
    knowledgeCount: data.notes.length + data.documents.length,
    scqaEntries: data.scqaEntries,
    hasProgressNotes: data.hasProgressNotes,
  });
  const done = items.filter((item) => item.done).length;
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      <p className="text-sm font-semibold text-fg">{`${done}/${items.length} complete`}</p>
      <ul className="space-y-1.5">
        {items.map((item) => {
          const fix = item.done ? null : setupFix(item, props);
          return (
            <li key={item.id} className="flex items-center gap-2 rounded-lg border border-line px-3 py-2">
              {item.done ? (
                <Check className="size-4 shrink-0 text-emerald-500" aria-label="Done" />
              ) : (
                <Circle className="size-4 shrink-0 text-fg-subtle" aria-label="Not done" />
              )}
              <span className={item.done ? "flex-1 text-sm text-fg-muted line-through" : "flex-1 text-sm text-fg"}>
                {item.label}
              </span>
              {fix && (
                <Button variant="secondary" className="h-7 px-2 text-xs" onClick={fix.run}>
                  {fix.label}
                </Button>
              )}
            </li>
          );
        })}
      </ul>
    </div>
  );
}

export function RecentActivityCard(props: ProjectCardProps) {
  const entries = props.data.history.slice(0, 6);
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      {!props.mounted ? (
        <EmptyText>Loading activity…</EmptyText>
      ) : entries.length === 0 ? (
        <EmptyText>
          Move through this project's overview, strategy, knowledge, and action spaces to build a timeline here.
        </EmptyText>
      ) : (
        <ActivityList entries={entries} />
      )}
    </div>
  );
}

const timestampFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

function formattedTimestamp(iso: string | null): string {
  const time = Date.parse(iso ?? "");
  return Number.isNaN(time) ? "Unknown timestamp" : timestampFormat.format(time);
}

export function StatsCard(props: ProjectCardProps) {
  const { data } = props;
  const frameworks = data.frameworks.length;
  const knowledge = data.notes.length + data.documents.length;
  const artifacts = readProjectArtifacts(data.project.metadata);
  const types = [...new Set(artifacts.map((artifact) => artifactTypeLabel(artifact.type)))];
  const { project, tasks, notes, documents } = data;
  const newest = useMemo(() => newestProjectTime(project, tasks, notes, documents), [project, tasks, notes, documents]);
  const freshness = freshnessText(newest)
    .replace(/^Updated /, "")
    .toLowerCase();
  const firstFramework = data.frameworks[0];
  const checkedToday = recommendationsFromToday(data.recommendations);
  const titles = (data.recommendations?.items ?? [])
    .map((item) => item.title.trim())
    .filter(Boolean)
    .slice(0, 3);
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      <ul className="list-disc space-y-2 pl-5 text-sm text-fg">
        <li>
          {`I use ${plural(frameworks, "strategy framework")} to guide this project.`}
          <span className="block text-xs text-fg-muted">
            {firstFramework ? frameworkDisplayName(firstFramework) : "None yet"}
          </span>
        </li>
        <li>{`I have ${plural(knowledge, "item")} in the knowledge base for reference.`}</li>
        <li>
          {`I have ${plural(artifacts.length, "artifact")} in this project.`}
          {types.length > 0 && <span className="block text-xs text-fg-muted">{types.join(", ")}</span>}
        </li>
        <li>
          {`I have worked on this project ${freshness}.`}
          <span className="block text-xs text-fg-muted">{formattedTimestamp(newest)}</span>
        </li>
        <li>
          {checkedToday
            ? "I checked for new project insights today."
            : "I have not checked for new project insights today. These are some older insights:"}
          {titles.length === 0 ? (
            <span className="block text-xs text-fg-muted">No saved insights yet</span>
          ) : (
            <ul className="mt-1 list-[circle] pl-4 text-xs text-fg-muted">
              {titles.map((title) => (
                <li key={title}>{title}</li>
              ))}
            </ul>
          )}
        </li>
      </ul>
    </div>
  );
}
