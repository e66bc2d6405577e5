// The hub's cards that read the scope as a whole: Momentum (this week against
// the week before) and Attention Needed (what might slip).
import { Button, cx } from "../../components";
import { nowIso, type Project, type Task } from "../../data";
import { openProjectOverview, useShellNavigate } from "../../routing";
import { HubCardFrame } from "./hub-card-frame";
import { attentionItems, deltaText, momentumOf, trendLabels, type AttentionItem } from "./hub-model";
import type { UpdateTask } from "./hub-task-cards";

const percent = (share: number) => `${Math.round(share * 100)}%`;

export function MomentumCard({
  tasks,
  now,
  updateTask,
}: {
  tasks: readonly Task[];
  now: Date;
  updateTask: UpdateTask;
}) {
  const momentum = momentumOf(tasks, now);
  const figures: Array<[string, number, string?]> = [
    ["Completed", momentum.completedThisWeek, "this week"],
    ["In progress", momentum.inProgress],
    ["Overdue", momentum.overdue],
  ];
  return (
    <HubCardFrame eyebrow="Momentum" title="How fast you're moving" subtitle="Progress this week">
      <div className="flex items-center gap-2 text-sm">
        <span className="rounded bg-surface-muted px-1.5 font-medium">{trendLabels[momentum.trend]}</span>
        <span className="text-fg-muted">{deltaText(momentum.delta)}</span>
      </div>
      <dl className="grid grid-cols-3 gap-2">
        {figures.map(([label, value, note]) => (
          <div key={label} className="rounded-lg border border-line p-2">
            <dt className="text-xs text-fg-subtle">{label}</dt>
            <dd className="text-2xl font-semibold">{value}</dd>
            {note && <dd className="text-xs text-fg-subtle">{note}</dd>}
          </div>
        ))}
      </dl>
      <div className="flex flex-col gap-1 text-sm">
        <span>Completion mix {percent(momentum.completionMix)}</span>
        <div className="h-2 overflow-hidden rounded bg-surface-muted" aria-hidden>
          <div className="h-full bg-accent" style={{ width: percent(momentum.completionMix) }} />
        </div>
        {momentum.overdue > 0 && (
          <>
            <span>Overdue {percent(momentum.overdueShare)}</span>
            <div className="h-2 overflow-hidden rounded bg-surface-muted" aria-hidden>
              <div className="h-full bg-red-500" style={{ width: percent(momentum.overdueShare) }} />
            </div>
          </>
        )}
      </div>
      {momentum.nextActive && (
        <div className="flex flex-col gap-1 rounded-lg border border-line p-3 text-sm">
          <span>Next best move: finish "{momentum.nextActive.title}"</span>
          <span className="text-fg-muted">Completing one active item should lift this week's pace.</span>
          <div>
            <Button
              variant="secondary"
              onClick={() => void updateTask(momentum.nextActive!.id, { status: "done", completedAt: nowIso() })}
            >
              Mark done
            </Button>
          </div>
        </div>
      )}
    </HubCardFrame>
  );
}

const severityClasses: Record<AttentionItem["severity"], string> = {
  critical: "border-red-500/50 bg-red-500/5",
  warning: "border-amber-500/50 bg-amber-500/5",
  info: "border-line",
};

export function AttentionCard({
  tasks,
  projects,
  now,
}: {
  tasks: readonly Task[];
  projects: readonly Project[];
  now: Date;
}) {
  const navigate = useShellNavigate();
  const items = attentionItems(tasks, projects, now);
  const tone = items.some((item) => item.severity === "critical") ? "critical" : items.length ? "warning" : "plain";
  return (
    <HubCardFrame
      eyebrow="Attention Needed"
      title="What might slip"
      subtitle="Items at risk or slipping"
      tone={tone}
      empty={
        items.length ? null : { title: "Nothing's slipping", description: "Looks like every project is on track." }
      }
    >
      <ul className="flex flex-col gap-2">
        {items.map((item) => (
          <li key={item.id}>
            <button
              type="button"
              className={cx("flex w-full flex-col rounded-lg border p-3 text-left", severityClasses[item.severity])}
              onClick={() => (item.projectId ? openProjectOverview(navigate, item.projectId) : navigate("/"))}
            >
              <span className="font-medium">{item.title}</span>
              <span className="text-sm text-fg-muted">{item.detail}</span>
            </button>
          </li>
        ))}
      </ul>
    </HubCardFrame>
  );
}
