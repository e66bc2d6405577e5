// The hub's cards that act on tasks: Today's Priorities (Complete, Defer +1
// day, Open) and Quick Wins (a check button and Complete). Every action writes
// through the shared task update; a failed write is shown as a toast.
import { useRef, useState } from "react";
import { Check } from "lucide-react";
import { Button, ProjectIcon, cx, errorMessageOf, readProjectAppearance, showToast } from "../../components";
import { nowIso, type Project, type Task, type UpdateTaskInput } from "../../data";
import { openProjectSection, useShellNavigate } from "../../routing";
import { HubCardFrame } from "./hub-card-frame";
import { deferredDueDate, nextMoves, projectNameOf, quickWinConfidence, quickWins, scoreNextMove } from "./hub-model";

export type UpdateTask = (taskId: string, input: UpdateTaskInput) => Promise<void>;

interface TaskCardProps {
  tasks: readonly Task[];
  projects: readonly Project[];
  now: Date;
  updateTask: UpdateTask;
}

function useTaskAction(updateTask: UpdateTask) {
  return async (taskId: string, input: UpdateTaskInput) => {
    try {
      await updateTask(taskId, input);
      return true;
    } catch (error) {
      showToast("Task not updated", errorMessageOf(error), "error");
      return false;
    }
  };
}

function ProjectChip({ project }: { project: Project | undefined }) {
  const appearance = readProjectAppearance(project?.metadata ?? {});
  return <ProjectIcon icon={appearance.icon} color={appearance.color} effect={appearance.effect} size="xs" />;
}

export function TodaysPrioritiesCard({ tasks, projects, now, updateTask }: TaskCardProps) {
  const navigate = useShellNavigate();
  const act = useTaskAction(updateTask);
  const [completed, setCompleted] = useState<ReadonlySet<string>>(new Set());
  const moves = nextMoves(tasks, projects, now);
  const complete = async (task: Task) => {
    if (await act(task.id, { status: "done", completedAt: nowIso() })) setCompleted((ids) => new Set(ids).add(task.id));
  };
  return (
    <HubCardFrame
      eyebrow="Today's Priorities"
      title="What to tackle now"
      subtitle="Your clearest next moves"
      empty={
        moves.length
          ? null
          : {
              title: "Nothing urgent right now",
              description: "When tasks gain due dates or pick up speed, they'll surface here.",
            }
      }
      footer={
        <button type="button" className="text-accent hover:underline" onClick={() => navigate("/")}>
          View all tasks
        </button>
      }
    >
      <ol className="flex flex-col gap-2">
        {moves.map((move) => (
          <li
            key={move.task.id}
            aria-label={move.task.title}
            className="flex flex-col gap-1 rounded-lg border border-line p-3"
          >
            <div className="flex items-center gap-2">
              <ProjectChip project={projects.find((project) => project.id === move.task.projectId)} />
              <span className="font-medium">{move.task.title}</span>
              <span className="text-xs text-fg-subtle">{move.projectName}</span>
              {move.dueLabel && (
                <span
                  className={cx(
                    "ml-auto rounded px-1.5 text-xs",
                    move.overdue ? "bg-red-500/15 font-semibold text-red-600" : "bg-surface-muted text-fg-muted",
                  )}
                >
                  {move.dueLabel}
                </span>
              )}
            </div>
            <p className="text-sm text-fg-muted">{move.reason}</p>
            <p className="text-xs text-fg-subtle">{move.outcome}</p>
            <div className="flex flex-wrap gap-1">
              <Button
                variant="secondary"
                onClick={() => void complete(move.task)}
                disabled={completed.has(move.task.id)}
              >
                {completed.has(move.task.id) ? (
                  <>
                    <Check className="inline size-4" aria-hidden /> Completed
                  </>
                ) : (
                  "Complete"
                )}
              </Button>
              <Button
                variant="secondary"
                onClick={() => void act(move.task.id, { dueDate: deferredDueDate(move.task, now) })}
              >
                Defer +1 day
              </Button>
              <Button variant="ghost" onClick={() => openProjectSection(navigate, move.task.projectId, "actions")}>
                Open
              </Button>
            </div>
          </li>
        ))}
      </ol>
    </HubCardFrame>
  );
}

const checkClearMs = 1200;

export function QuickWinsCard({ tasks, projects, now, updateTask }: TaskCardProps) {
  const act = useTaskAction(updateTask);
  const [checked, setChecked] = useState<ReadonlySet<string>>(new Set());
  const firstCheck = useRef<HTMLButtonElement>(null);
  const wins = quickWins(tasks);
  const complete = async (task: Task) => {
    setChecked((ids) => new Set(ids).add(task.id));
    await act(task.id, { status: "done", completedAt: nowIso() });
    setTimeout(
      () =>
        setChecked((ids) => {
          const next = new Set(ids);
          next.delete(task.id);
          return next;
        }),
      checkClearMs,
    );
  };
  return (
    <HubCardFrame
      eyebrow="Quick Wins"
      title="Five-minute moves"
      subtitle="Small wins you can finish now"
      empty={
        wins.length
          ? null
          : { title: "No quick wins waiting", description: "Tag a task as easy or low-effort and it'll surface here." }
      }
      footer={
        wins.length ? (
          <button type="button" className="text-accent hover:underline" onClick={() => firstCheck.current?.focus()}>
            Complete one now →
          </button>
        ) : null
      }
    >
      <ul className="flex flex-col gap-2">
        {wins.map((task, index) => (
          <li
            key={task.id}
            aria-label={task.title}
            className="flex items-start gap-3 rounded-lg border border-line p-3"
          >
            <button
              type="button"
              ref={index === 0 ? firstCheck : undefined}
              aria-label={`Mark "${task.title}" done`}
              className={cx(
                "mt-0.5 flex size-5 shrink-0 items-center justify-center rounded-full border border-line",
                checked.has(task.id) && "bg-accent text-white",
              )}
              onClick={() => void complete(task)}
            >
              {checked.has(task.id) && <Check className="size-3" aria-hidden />}
            </button>
            <div className="flex flex-1 flex-col gap-0.5">
              <span className="font-medium">{task.title}</span>
              <span className="text-xs text-fg-subtle">{projectNameOf(projects, task.projectId)}</span>
              <span className="text-sm text-fg-muted">
                {task.metadata.difficulty === "easy"
                  ? "Low complexity and quick turnaround"
                  : "Small effort that can unlock larger items"}
              </span>
              <span className="text-xs text-fg-subtle">
                Creates fast visible progress · Confidence: {quickWinConfidence(scoreNextMove(task, now))}
              </span>
            </div>
            <Button variant="secondary" onClick={() => void complete(task)}>
              Complete
            </Button>
          </li>
        ))}
      </ul>
    </HubCardFrame>
  );
}
