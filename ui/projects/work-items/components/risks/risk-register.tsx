// The risk register of an artifact: the summary counts, then the risks as the
// 5 x 5 likelihood-by-impact matrix, as expandable cards or as the work-item
// table.
import { ChevronDown, ChevronRight, Plus } from "lucide-react";
import { useState } from "react";
import { Button, cx } from "../../../../components";
import type { Task } from "../../../../data";
import { useWorkItems } from "../../../../workspace/work-items/use-tasks";
import type { ActionItem } from "../../../../workspace/work-items/artifacts";
import { parentStatusLabel } from "../../../../workspace/work-items/kanban-columns";
import { readRiskLikelihood, riskLikelihoodLabels } from "../../../../workspace/work-items/risk-likelihood";
import {
  impactCategories,
  impactCategoryOf,
  impactLabels,
  initialRiskRating,
  mitigationOf,
  residualRiskRating,
  riskDescriptionOf,
} from "../../../../workspace/work-items/risk-model";
import { riskMatrix, riskSummary } from "../../services/risk-register-model";
import { workItemsOfArtifact } from "../../../../workspace/work-items/work-item-metadata";
import { WorkItemList } from "../editor/work-item-list";

export type RegisterView = "matrix" | "cards" | "table";

const ratingClasses: Record<string, string> = {
  Low: "bg-emerald-500/20 text-emerald-800 dark:text-emerald-200",
  Medium: "bg-yellow-400/30 text-yellow-900 dark:text-yellow-100",
  High: "bg-amber-500/35 text-amber-900 dark:text-amber-100",
  "Very High": "bg-red-500/35 text-red-900 dark:text-red-100",
};

export interface RiskRegisterProps {
  actionItem: ActionItem;
  actionItems: readonly ActionItem[];
  projectId: string;
  view: RegisterView;
  zoomLevel?: number;
  onOpenCreateRisk(): void;
  onOpenRisk(task: Task): void;
}

export function RiskRegister(props: RiskRegisterProps) {
  const query = useWorkItems(props.projectId, "risk");
  const risks = workItemsOfArtifact(query.data ?? [], props.actionItem);
  const summary = riskSummary(risks);
  const zoom = Math.min(1.4, Math.max(0.7, props.zoomLevel ?? 1));
  if (query.isPending && query.fetchStatus !== "idle")
    return <p className="p-4 text-sm text-fg-muted">Loading risks...</p>;
  return (
    <div className="flex flex-col gap-4" style={{ zoom }}>
      <dl className="grid grid-cols-5 gap-2" aria-label="Risk summary">
        {(
          [
            ["Total Risks", summary.total],
            ["Low Risks", summary.Low],
            ["Medium Risks", summary.Medium],
            ["High Risks", summary.High],
            ["Very High Risks", summary["Very High"]],
          ] as const
        ).map(([label, count]) => (
          <div key={label} className="rounded-lg border border-line bg-surface p-3">
            <dt className="text-xs text-fg-muted">{label}</dt>
            <dd className="text-2xl font-semibold">{count}</dd>
          </div>
        ))}
      </dl>
      {props.view === "matrix" && <RiskMatrix risks={risks} />}
      {props.view === "cards" && (
        <RiskCards risks={risks} onOpen={props.onOpenRisk} onCreate={props.onOpenCreateRisk} />
      )}
      {props.view === "table" && (
        <div className="flex flex-col gap-3">
          <WorkItemList
            projectId={props.projectId}
            workItemType="risk"
            actionItems={props.actionItems}
            filterArtifactId={props.actionItem.id}
            selectedArtifactId={props.actionItem.id}
            mode="view"
            hideHeader
            listLayout="table"
          />
          {risks.length > 0 && <AddRiskButton onClick={props.onOpenCreateRisk} />}
        </div>
      )}
    </div>
  );
}

function AddRiskButton({ onClick }: { onClick(): void }) {
  return (
    <Button variant="secondary" className="self-start" onClick={onClick}>
      <Plus className="size-4" aria-hidden /> Add Risk
    </Button>
  );
}

export function RiskMatrix({ risks }: { risks: readonly Task[] }) {
  const rows = riskMatrix(risks);
  return (
    <table className="w-full table-fixed border-separate border-spacing-1" aria-label="Risk matrix">
      <thead>
        <tr>
          <th className="w-36 text-left text-xs text-fg-muted">Likelihood \ Impact</th>
          {impactCategories.map((impact) => (
            <th key={impact} className="text-xs font-semibold text-fg-muted">
              {impactLabels[impact]}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row[0]!.likelihood}>
            <th scope="row" className="text-left text-xs font-semibold text-fg-muted">
              {riskLikelihoodLabels[row[0]!.likelihood]}
            </th>
            {row.map((cell) => {
              const count = cell.titles.length;
              const tip = `${count} ${count === 1 ? "risk" : "risks"}${count ? `: ${cell.titles.join(", ")}` : ""}`;
              return (
                <td
                  key={cell.impact}
                  tabIndex={0}
                  title={tip}
                  aria-label={`${riskLikelihoodLabels[cell.likelihood]}, ${impactLabels[cell.impact]}: ${tip}`}
                  data-rating={cell.rating}
                  data-count={count}
                  className={cx(
                    "group relative h-14 rounded-md text-center text-lg font-semibold",
                    ratingClasses[cell.rating],
                  )}
                >
                  {count || "-"}
                  {count > 0 && (
                    <div className="pointer-events-none absolute top-full left-1/2 z-10 hidden w-48 -translate-x-1/2 rounded-md border border-line bg-surface p-2 text-left text-xs font-normal text-fg shadow-lg group-hover:block group-focus:block">
                      <p className="font-semibold">{count === 1 ? "1 risk" : `${count} risks`}</p>
                      <ul>
                        {cell.titles.map((title, index) => (
                          <li key={index} className="truncate">
                            {title}
                          </li>
                        ))}
                      </ul>
                    </div>
                  )}
                </td>
              );
            })}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

function RiskCards({
  risks,
  onOpen,
  onCreate,
}: {
  risks: readonly Task[];
  onOpen(task: Task): void;
  onCreate(): void;
}) {
  const [open, setOpen] = useState<Set<string>>(new Set());
  if (risks.length === 0) {
    return (
      <div className="flex flex-col items-center gap-2 rounded-lg border border-dashed border-line p-6 text-center">
        <p className="font-semibold">No risks in this register</p>
        <p className="text-sm text-fg-muted">
          Create a risk from the toolbar or generate a set to see them listed here.
        </p>
        <AddRiskButton onClick={onCreate} />
      </div>
    );
  }
  const toggle = (id: string) =>
    setOpen((current) => {
      const next = new Set(current);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });
  return (
    <div className="flex flex-col gap-2">
      {risks.map((risk) => {
        const expanded = open.has(risk.id);
        const rating = initialRiskRating(risk);
        const dependency = risks.find((item) => item.id === risk.parentId)?.title ?? "No dependency";
        return (
          <article key={risk.id} aria-label={risk.title} className="rounded-lg border border-line bg-surface">
            <button
              type="button"
              aria-expanded={expanded}
              onClick={() => toggle(risk.id)}
              className="flex w-full items-center gap-3 p-3 text-left"
            >
              {expanded ? (
                <ChevronDown className="size-4" aria-hidden />
              ) : (
                <ChevronRight className="size-4" aria-hidden />
              )}
              <div className="min-w-0 flex-1">
                <p className="truncate font-medium">{risk.title}</p>
                <p className="text-xs text-fg-subtle">{dependency}</p>
              </div>
              <dl className="hidden gap-4 text-xs md:flex">
                <div>
                  <dt className="text-fg-subtle">Owner</dt>
                  <dd>{risk.owner || "Unassigned"}</dd>
                </div>
                <div>
                  <dt className="text-fg-subtle">Impact</dt>
                  <dd>{impactLabels[impactCategoryOf(risk)]}</dd>
                </div>
                <div>
                  <dt className="text-fg-subtle">Likelihood</dt>
                  <dd>{riskLikelihoodLabels[readRiskLikelihood(risk)]}</dd>
                </div>
              </dl>
              <span className={cx("rounded-full px-2 py-0.5 text-xs font-semibold", ratingClasses[rating])}>
                {rating}
              </span>
            </button>
            {expanded && (
              <dl className="grid grid-cols-2 gap-3 border-t border-line p-3 text-sm">
                <div>
                  <dt className="text-xs text-fg-subtle">Status</dt>
                  <dd>{parentStatusLabel(risk.status)}</dd>
                </div>
                <div>
                  <dt className="text-xs text-fg-subtle">Residual rating</dt>
                  <dd>{residualRiskRating(risk)}</dd>
                </div>
                <div className="col-span-2">
                  <dt className="text-xs text-fg-subtle">Description</dt>
                  <dd className="whitespace-pre-line">{riskDescriptionOf(risk).trim() || "No description yet."}</dd>
                </div>
                <div className="col-span-2">
                  <dt className="text-xs text-fg-subtle">Mitigation</dt>
                  <dd className="whitespace-pre-line">{mitigationOf(risk).trim() || "No mitigation captured yet."}</dd>
                </div>
                <div className="col-span-2">
                  <Button variant="secondary" onClick={() => onOpen(risk)}>
                    Edit risk
                  </Button>
                </div>
              </dl>
            )}
          </article>
        );
      })}
      <AddRiskButton onClick={onCreate} />
    </div>
  );
}
