// The home cards about work: progress snapshot, attention queue, priorities,
// open tasks and completed work.
import { boardColumnOfStatus, formatShortDate, taskStatusLabels, type Task, type TaskStatus } from "../../data";
import { formatActivityTimestamp } from "../../components";
import { openProjectSection } from "../../routing";
import { Badge, Bar, CardHead, EmptyText, ProjectBadge, RowLink, Tiles } from "./home-card-parts";
import type { HomeCardProps } from "./home-card-types";
import { priorityTasks } from "./project-activity";

const percent = (part: number, whole: number) => (whole ? Math.round((part / whole) * 100) : 0);
const columnLabel = (status: string) => taskStatusLabels[boardColumnOfStatus(status) as TaskStatus] ?? status;
const completedTime = (task: Task) => Date.parse(task.completedAt ?? task.updatedAt) || 0;

function TaskLink({ task, props, children }: { task: Task; props: HomeCardProps; children: React.ReactNode }) {
  return (
    <RowLink
      href={`/projects/${task.projectId}/actions`}
      onOpen={() => openProjectSection(props.navigate, task.projectId, "actions")}
    >
      {children}
    </RowLink>
  );
}

export function ProgressSnapshotCard(props: HomeCardProps) {
  const { buckets, tasks, projects } = props.data;
  const rate = percent(buckets.completedTasks.length, tasks.length);
  const signals = buckets.overdueTasks.length + buckets.blockedTasks.length;
  const active = projects.filter((project) => project.status === "active").length;
  return (
    <div className="space-y-3">
      <CardHead
        title={props.title}
        description={props.description}
        badge={<Badge tone={signals ? "warn" : "good"}>{signals ? `${signals} signals` : "On track"}</Badge>}
      />
      <div>
        <p className="text-3xl font-semibold tabular-nums text-fg">{`${rate}%`}</p>
        <p className="mb-2 text-xs text-fg-muted">{`${buckets.completedTasks.length} of ${tasks.length} tracked tasks complete`}</p>
        <Bar percent={rate} label="Completion" />
      </div>
      <Tiles
        tiles={[
          ["Active projects", `${active}/${projects.length}`],
          ["Open", buckets.openTasks.length],
          ["This week", buckets.completedThisWeekTasks.length],
          ["Due soon", buckets.dueSoonTasks.length],
          ["Blocked", buckets.blockedTasks.length],
        ]}
      />
    </div>
  );
}

export function AttentionQueueCard(props: HomeCardProps) {
  const { buckets, projectMap } = props.data;
  const seen = new Set<string>();
  const rows = [
    ...buckets.overdueTasks.map((task) => [task, "Overdue"] as const),
    ...buckets.blockedTasks.map((task) => [task, "Blocked"] as const),
    ...buckets.dueSoonTasks.map((task) => [task, "Due soon"] as const),
  ]
    .filter(([task]) => !seen.has(task.id) && Boolean(seen.add(task.id)))
    .slice(0, 4);
  const stale = props.flagged.slice(0, 3);
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      {rows.length === 0 && stale.length === 0 && (
        <EmptyText>No overdue, blocked, due-soon, or stale work is currently flagged.</EmptyText>
      )}
      <ul className="space-y-1">
        {rows.map(([task, signal]) => (
          <li key={task.id}>
            <TaskLink task={task} props={props}>
              <span className="min-w-0 flex-1">
                <span className="flex items-center gap-2">
                  <span className="truncate text-sm font-medium text-fg">{task.title}</span>
                  <Badge tone="warn">{signal}</Badge>
                </span>
                <span className="block truncate text-xs text-fg-muted">
                  {[
                    projectMap.get(task.projectId)?.name ?? "Project",
                    taskStatusLabels[task.status],
                    task.priority,
                    task.dueDate ? `Due ${formatShortDate(task.dueDate)}` : "",
                  ]
                    .filter(Boolean)
                    .join(" · ")}
                </span>
              </span>
            </TaskLink>
          </li>
        ))}
        {stale.map((summary) => (
          <li key={summary.project.id} className="flex items-center gap-2 px-2 py-1.5">
            <span className="min-w-0 flex-1">
              <span className="block truncate text-sm font-medium text-fg">{summary.project.name}</span>
              <span className="block truncate text-xs text-fg-muted">{`Last activity ${formatActivityTimestamp(summary.lastActivityAt)} · flagged after ${props.windowText}`}</span>
            </span>
            <button
              type="button"
              className="rounded-md border border-amber-500/40 px-2 py-0.5 text-xs text-amber-700 hover:bg-amber-500/10 dark:text-amber-300"
              onClick={() => props.openAttention(summary)}
            >
              Stale
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

export function PriorityTasksCard(props: HomeCardProps) {
  const { buckets, projectMap } = props.data;
  const list = priorityTasks(buckets.openTasks);
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      {list.length === 0 ? (
        <div>
          <p className="text-sm font-medium text-fg">Tasks are all done</p>
          <EmptyText>Nice work. Add more work from a project's Artifacts tab whenever you're ready.</EmptyText>
        </div>
      ) : (
        <ul className="space-y-1">
          {list.map((task) => (
            <li key={task.id}>
              <TaskLink task={task} props={props}>
                <ProjectBadge project={projectMap.get(task.projectId)} />
                <span className="min-w-0 flex-1">
                  <span className="block truncate text-sm font-medium text-fg">{task.title}</span>
                  <span className="block truncate text-xs text-fg-muted">
                    {projectMap.get(task.projectId)?.name ?? "Project"}
                  </span>
                </span>
                <Badge>{task.metadata.workItemType === "risk" ? "risk" : "task"}</Badge>
                <Badge>{columnLabel(task.status)}</Badge>
                <Badge tone={task.priority === "critical" || task.priority === "high" ? "warn" : "neutral"}>
                  {task.priority}
                </Badge>
              </TaskLink>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function OpenTasksCard(props: HomeCardProps) {
  const { buckets, tasks, tasksLoading } = props.data;
  const inProgress = tasks.filter((task) => boardColumnOfStatus(task.status) === "in_progress").length;
  const ready = buckets.openTasks.filter((task) => boardColumnOfStatus(task.status) === "todo").length;
  const badge = buckets.overdueTasks.length
    ? `${buckets.overdueTasks.length} overdue`
    : buckets.blockedTasks.length
      ? `${buckets.blockedTasks.length} blocked`
      : "Live queue";
  const top = priorityTasks(buckets.openTasks).slice(0, 3);
  return (
    <div className="space-y-3">
      <CardHead
        title={props.title}
        description={props.description}
        badge={<Badge tone={badge === "Live queue" ? "good" : "warn"}>{badge}</Badge>}
      />
      <div>
        <p className="text-3xl font-semibold tabular-nums text-fg">{tasksLoading ? "…" : buckets.openTasks.length}</p>
        <p className="text-xs text-fg-muted">{`${inProgress} in progress · ${ready} ready to start`}</p>
      </div>
      <Tiles
        tiles={[
          ["Due soon", buckets.dueSoonTasks.length],
          ["Blocked", buckets.blockedTasks.length],
          ["High priority", buckets.highPriorityOpenTasks.length],
          ["Open", buckets.openTasks.length],
        ]}
      />
      {!tasksLoading && top.length === 0 ? (
        <EmptyText>No open tasks right now.</EmptyText>
      ) : (
        <ul className="space-y-1">
          {top.map((task) => (
            <li key={task.id}>
              <TaskLink task={task} props={props}>
                <span className="min-w-0 flex-1 truncate text-sm text-fg">{task.title}</span>
                <Badge>{task.priority}</Badge>
              </TaskLink>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function CompletedCard(props: HomeCardProps) {
  const { buckets, tasks, projectMap } = props.data;
  const rate = percent(buckets.completedTasks.length, tasks.length);
  const latest = [...buckets.completedTasks]
    .sort((left, right) => completedTime(right) - completedTime(left))
    .slice(0, 2);
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} badge={<Badge tone="good">Done</Badge>} />
      <div>
        <p className="text-3xl font-semibold tabular-nums text-fg">{buckets.completedTasks.length}</p>
        <p className="mb-2 text-xs text-fg-muted">{`${rate}% complete · ${buckets.completedThisWeekTasks.length} finished this week`}</p>
        <Bar percent={rate} label="Completed share" />
      </div>
      <Tiles
        tiles={[
          ["Tracked", tasks.length],
          ["Open", buckets.openTasks.length],
          ["Weekly wins", buckets.completedThisWeekTasks.length],
        ]}
      />
      {latest.length === 0 ? (
        <EmptyText>Completed work will show up here as tasks get finished.</EmptyText>
      ) : (
        <ul className="space-y-1">
          {latest.map((task) => (
            <li key={task.id}>
              <TaskLink task={task} props={props}>
                <span className="min-w-0 flex-1">
                  <span className="block truncate text-sm text-fg">{task.title}</span>
                  <span className="block truncate text-xs text-fg-muted">{`${projectMap.get(task.projectId)?.name ?? "Project"} · Done ${formatShortDate(task.completedAt ?? task.updatedAt)}`}</span>
                </span>
              </TaskLink>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
