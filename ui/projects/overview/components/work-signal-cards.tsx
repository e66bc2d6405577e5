// The overview cards over work and outside signals: the sortable work-item
// list, the trends snapshot, the rotating analysis summary and the insights
// line drawn from the SCQA entries.
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { readAssistantThreads } from "../../../ai";
import { TrendsLineChart } from "../../../components";
import { normalizeSnapshot, readLatestSnapshot, trendSeries } from "../../../data";
import { openInsightPanel, openKnowledgeItem, openProjectSection } from "../../../routing";
import { useAppStore } from "../../../stores";
import { openArtifact } from "../../../routing/project-navigation";
import { analysisEntries, type AnalysisEntry } from "../services/project-analysis";
import {
  isRisk,
  readProjectArtifacts,
  relativeDay,
  scqaInsightText,
  firstWorkItems,
  workItemSignal,
  type WorkItemOrder,
} from "../services/project-overview-model";
import { CardHead, Chip, EmptyText, LinkRow } from "./card-parts";
import type { ProjectCardProps } from "./project-card-types";

const orders: { value: WorkItemOrder; label: string }[] = [
  { value: "alpha", label: "A-Z" },
  { value: "precedence", label: "Highest precedence" },
  { value: "status", label: "Status" },
];

export function WorkItemsCard(props: ProjectCardProps) {
  const [order, setOrder] = useState<WorkItemOrder>("alpha");
  const { tasks } = props.data;
  const items = useMemo(() => firstWorkItems(tasks, order, 6), [tasks, order]);
  const projectId = props.data.project.id;
  const sorter = (
    <label className="ml-auto flex items-center gap-1 text-xs text-fg-muted">
      Sort by
      <select
        aria-label="Sort by"
        value={order}
        onChange={(event) => setOrder(event.target.value as WorkItemOrder)}
        className="rounded-md border border-line bg-surface px-1.5 py-0.5 text-xs text-fg"
      >
        {orders.map((option) => (
          <option key={option.value} value={option.value}>
            {option.label}
          </option>
        ))}
      </select>
    </label>
  );
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      {sorter}
      {items.length === 0 ? (
        <EmptyText>No tasks or risks yet. Create work in Artifacts to surface it here.</EmptyText>
      ) : (
        <ul className="space-y-1">
          {items.map((task) => (
            <li key={task.id}>
              <LinkRow
                href={`/projects/${projectId}/actions`}
                onOpen={() => openProjectSection(props.navigate, projectId, "actions")}
                className="flex items-center gap-2 border border-line px-3 py-1.5"
              >
                <span className="min-w-0 flex-1 truncate text-sm text-fg">{task.title}</span>
                <Chip>{isRisk(task) ? "Risk" : "Task"}</Chip>
                <span className="text-xs text-fg-muted">{workItemSignal(task)}</span>
              </LinkRow>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

// The latest snapshot: the one a fetch just put in the app store, else the stored one.
export function TrendsCard(props: ProjectCardProps) {
  const projectId = props.data.project.id;
  const mirrored = useAppStore((state) => state.latestTrendsSnapshotByProjectId[projectId]);
  const snapshot = useMemo(() => normalizeSnapshot(mirrored) ?? readLatestSnapshot(projectId), [mirrored, projectId]);
  const series = snapshot ? trendSeries(snapshot) : null;
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      {!props.mounted ? (
        <EmptyText>Loading trends…</EmptyText>
      ) : !series ? (
        <EmptyText>Fetch a trend in Insights to pin the most recent graph here.</EmptyText>
      ) : (
        <LinkRow
          href={`/projects/${projectId}/insights/trends`}
          onOpen={() => openInsightPanel(props.navigate, projectId, "trends")}
          className="block space-y-1 border border-line p-3"
        >
          <span className="block text-sm font-semibold text-fg">{`${series.key} interest`}</span>
          <span className="block text-xs text-fg-muted">
            {[
              series.timeframeSummary ?? "Custom timeframe",
              series.peakInfo ? `Peak ${series.peakInfo.value} on ${series.peakInfo.date}` : null,
            ]
              .filter(Boolean)
              .join(" · ")}
          </span>
          <TrendsLineChart dates={series.dates} values={series.values} />
        </LinkRow>
      )}
    </div>
  );
}

const analysisStepMs = 5000;

// A document or an artifact opens its page; a chat query has no page yet and
// stays a plain box.
function AnalysisEntryBox({
  entry,
  projectId,
  navigate,
  children,
}: {
  entry: AnalysisEntry;
  projectId: string;
  navigate: ProjectCardProps["navigate"];
  children: ReactNode;
}) {
  const box = "space-y-1 border border-line p-3";
  if (entry.documentId) {
    const documentId = entry.documentId;
    return (
      <LinkRow
        href={`/projects/${projectId}/knowledge/document/${documentId}`}
        className={box}
        onOpen={() => openKnowledgeItem(navigate, projectId, "document", documentId)}
      >
        {children}
      </LinkRow>
    );
  }
  if (entry.artifactId) {
    const artifactId = entry.artifactId;
    return (
      <LinkRow
        href={`/projects/${projectId}/actions/${artifactId}`}
        className={box}
        onOpen={() => openArtifact(navigate, projectId, artifactId)}
      >
        {children}
      </LinkRow>
    );
  }
  return <div className={`${box} rounded-lg`}>{children}</div>;
}

export function AnalysisCard(props: ProjectCardProps) {
  const { project, documents } = props.data;
  const entries = useMemo(() => {
    const threads = readAssistantThreads().filter(
      (thread) => (thread.projectContextProjectId ?? thread.initialProjectContextProjectId) === project.id,
    );
    return analysisEntries(documents, readProjectArtifacts(project.metadata), threads);
  }, [documents, project.metadata, project.id]);
  const [index, setIndex] = useState(0);
  const count = entries.length;
  useEffect(() => {
    if (count < 2) return;
    const timer = setInterval(() => setIndex((current) => (current + 1) % count), analysisStepMs);
    return () => clearInterval(timer);
  }, [count]);
  const entry = entries[count === 0 ? 0 : index % count];
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      {!entry ? (
        <EmptyText>
          Add knowledge documents, artifacts, or project-context chat queries to surface a random summary here.
        </EmptyText>
      ) : (
        <AnalysisEntryBox entry={entry} projectId={project.id} navigate={props.navigate}>
          <span className="flex flex-wrap items-center gap-2">
            <Chip>{entry.kind}</Chip>
            <span className="min-w-0 flex-1 truncate text-sm font-semibold text-fg">{entry.title}</span>
          </span>
          <span className="block text-sm text-fg-muted">{entry.summary}</span>
          <span className="block text-[11px] text-fg-subtle">
            {`${(index % count) + 1} of ${count} · rotates every 5 seconds · ${relativeDay(entry.time)}`}
          </span>
        </AnalysisEntryBox>
      )}
    </div>
  );
}

export function InsightsCard(props: ProjectCardProps) {
  const text = scqaInsightText(props.data.scqaEntries);
  const first = props.data.recommendations?.items[0];
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={text ?? props.description} />
      {first && (
        <article className="space-y-1 rounded-lg border border-line p-3">
          <div className="flex flex-wrap items-center gap-2">
            <Chip>{first.category}</Chip>
            <h3 className="min-w-0 flex-1 text-sm font-semibold text-fg">{first.title}</h3>
          </div>
          <p className="text-sm text-fg-muted">{first.detail}</p>
        </article>
      )}
    </div>
  );
}
