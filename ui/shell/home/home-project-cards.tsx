// The home cards about projects: momentum, recent projects, project activity
// and the status mix of all projects.
import { colorById, readProjectAppearance, formatActivityTimestamp } from "../../components";
import { openProjectOverview } from "../../routing";
import { Badge, Bar, CardHead, EmptyText, ProjectBadge, RingChart, RowLink, Tiles } from "./home-card-parts";
import type { HomeCardProps } from "./home-card-types";
import { explainNeedsAttention, recentActivityDays, type ProjectActivitySummary } from "./project-activity";

const events = (count: number) => `${count} ${count === 1 ? "event" : "events"}`;
const parsedTime = (value: string) => Date.parse(value) || 0;

const projectColor = (summary: ProjectActivitySummary) =>
  colorById(readProjectAppearance(summary.project.metadata).color).hex;

// A ranked project's place, name and one line of detail, opening its overview.
function RankedProjectLink({
  summary,
  index,
  props,
  detail,
}: {
  summary: ProjectActivitySummary;
  index: number;
  props: HomeCardProps;
  detail: string;
}) {
  return (
    <RowLink
      href={`/projects/${summary.project.id}`}
      onOpen={() => openProjectOverview(props.navigate, summary.project.id)}
      className="min-w-0 flex-1"
    >
      <span className="text-xs font-semibold text-fg-subtle">{`#${index + 1}`}</span>
      <span className="min-w-0 flex-1">
        <span className="block truncate text-sm font-medium text-fg">{summary.project.name}</span>
        <span className="block truncate text-xs text-fg-muted">{detail}</span>
      </span>
    </RowLink>
  );
}

export function MomentumCard(props: HomeCardProps) {
  const top = props.data.ranked.slice(0, 4);
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      {top.length === 0 && (
        <EmptyText>Create projects and move through your workspace to build momentum here.</EmptyText>
      )}
      <ol className="space-y-2">
        {top.map((summary, index) => (
          <li key={summary.project.id} className="space-y-1.5 rounded-lg border border-line p-2">
            <div className="flex items-center gap-2">
              <RankedProjectLink
                summary={summary}
                index={index}
                props={props}
                detail={`${events(summary.recentActivityCount)} · last activity ${formatActivityTimestamp(summary.lastActivityAt)}`}
              />
              {props.flaggedIds.has(summary.project.id) && (
                <button
                  type="button"
                  className="rounded-md border border-amber-500/40 px-2 py-0.5 text-xs text-amber-700 hover:bg-amber-500/10 dark:text-amber-300"
                  onClick={() => props.openAttention(summary)}
                >
                  Review
                </button>
              )}
            </div>
            <div className="flex items-center gap-2">
              <div className="flex-1">
                <Bar percent={summary.completionRate} label={`${summary.project.name} completion`} />
              </div>
              <span className="text-xs tabular-nums text-fg-muted">{`${summary.completionRate}%`}</span>
            </div>
            <Tiles
              tiles={[
                ["Open", summary.openTasks],
                ["Done", summary.completedTasks],
                ["Total", summary.totalTasks],
              ]}
            />
          </li>
        ))}
      </ol>
    </div>
  );
}

export function RecentProjectsCard(props: HomeCardProps) {
  const recent = [...props.data.projects]
    .sort((left, right) => parsedTime(right.updatedAt) - parsedTime(left.updatedAt))
    .slice(0, 6);
  if (recent.length === 0) {
    return (
      <div className="space-y-2">
        <CardHead
          title="No projects yet"
          description="Create your first project to start building out your workspace."
        />
      </div>
    );
  }
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      <ul className="space-y-1">
        {recent.map((project) => (
          <li key={project.id}>
            <RowLink href={`/projects/${project.id}`} onOpen={() => openProjectOverview(props.navigate, project.id)}>
              <ProjectBadge project={project} size="sm" />
              <span className="min-w-0 flex-1">
                <span className="flex items-center gap-2">
                  <span className="truncate text-sm font-medium text-fg">{project.name}</span>
                  <Badge>{project.status}</Badge>
                </span>
                <span className="block truncate text-xs text-fg-muted">
                  {project.description || "No description yet."}
                </span>
                <span className="block text-[11px] text-fg-subtle">{`Updated ${formatActivityTimestamp(project.updatedAt)}`}</span>
              </span>
            </RowLink>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function ProjectActivityCard(props: HomeCardProps) {
  const { ranked } = props.data;
  const total = ranked.reduce((sum, summary) => sum + summary.recentActivityCount, 0);
  const share = (count: number) => (total ? Math.round((count / total) * 100) : 0);
  const description = `See where you've been most active in the last ${recentActivityDays} days, plus projects that have gone quiet for at least ${props.windowText}.`;
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={description} />
      <div className="flex flex-wrap items-start gap-4">
        <div className="space-y-2">
          <p className="text-xs font-semibold text-fg">Activity distribution</p>
          <p className="max-w-48 text-[11px] text-fg-muted">{`A share of recent project activity from the last ${recentActivityDays} days.`}</p>
          <RingChart
            caption="Activity distribution"
            slices={ranked.map((summary) => ({
              label: summary.project.id,
              value: summary.recentActivityCount,
              color: projectColor(summary),
            }))}
            center={
              <>
                <span className="text-lg font-semibold tabular-nums text-fg">{total}</span>
                <span className="text-[10px] text-fg-muted">events</span>
              </>
            }
          />
          {total === 0 ? (
            <p className="max-w-48 text-[11px] text-fg-muted">
              No project activity has been recorded in this window yet.
            </p>
          ) : (
            <ul className="space-y-0.5 text-[11px] text-fg-muted">
              {ranked
                .filter((summary) => summary.recentActivityCount > 0)
                .map((summary) => (
                  <li key={summary.project.id} className="flex items-center gap-1.5">
                    <span className="size-2 rounded-full" style={{ backgroundColor: projectColor(summary) }} />
                    {`${summary.project.name} ${share(summary.recentActivityCount)}%`}
                  </li>
                ))}
            </ul>
          )}
        </div>
        <ol className="min-w-56 flex-1 space-y-2">
          {ranked.map((summary, index) => (
            <li key={summary.project.id} className="space-y-1.5 rounded-lg border border-line p-2">
              <div className="flex items-center gap-2">
                <RankedProjectLink
                  summary={summary}
                  index={index}
                  props={props}
                  detail={`${events(summary.recentActivityCount)} · ${summary.lastActivityAt ? `Last activity ${formatActivityTimestamp(summary.lastActivityAt)}` : `No recorded activity in the last ${recentActivityDays} days`}`}
                />
                {props.flaggedIds.has(summary.project.id) && (
                  <button
                    type="button"
                    title={explainNeedsAttention(summary.lastActivityAt, {
                      amount: props.data.settings.needsAttentionWindowAmount,
                      unit: props.data.settings.needsAttentionWindowUnit,
                    })}
                    className="animate-pulse rounded-md bg-amber-500/15 px-2 py-0.5 text-[10px] font-bold tracking-wide text-amber-700 dark:text-amber-300"
                    onClick={() => props.openAttention(summary)}
                  >
                    NEEDS ATTENTION
                  </button>
                )}
              </div>
              <Tiles
                tiles={[
                  ["Open", summary.openTasks],
                  ["Done", summary.completedTasks],
                  ["Rate", `${summary.completionRate}%`],
                ]}
              />
            </li>
          ))}
        </ol>
      </div>
    </div>
  );
}

export function ProjectsOverviewCard(props: HomeCardProps) {
  const { projects, projectsLoading } = props.data;
  const count = (status: string) => projects.filter((project) => project.status === status).length;
  const slices = [
    { label: "Active", value: count("active"), color: "var(--tv-accent)" },
    { label: "Completed", value: count("completed"), color: "#10b981" },
    { label: "Archived", value: count("archived"), color: "#64748b" },
  ];
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      <div className="flex items-center gap-4">
        <RingChart
          caption="Project status mix"
          slices={slices}
          center={<span className="text-lg font-semibold tabular-nums text-fg">{projects.length}</span>}
        />
        <div className="space-y-2">
          <p className="text-3xl font-semibold tabular-nums text-fg">{projectsLoading ? "…" : projects.length}</p>
          <p className="text-xs text-fg-muted">{`${count("active")} active across your workspace`}</p>
          <ul className="space-y-0.5 text-xs text-fg-muted">
            {slices.map((slice) => (
              <li key={slice.label} className="flex items-center gap-1.5">
                <span className="size-2 rounded-full" style={{ backgroundColor: slice.color }} />
                {`${slice.label} ${slice.value}`}
              </li>
            ))}
          </ul>
        </div>
      </div>
    </div>
  );
}
