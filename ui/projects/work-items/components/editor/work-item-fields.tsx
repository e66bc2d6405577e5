// The sections and fields shared by the work-item create form and the editor:
// capture, details, mitigation (risks) or timing (tasks) and the Applied
// Artifacts choices. The ratings are read-only and follow the chosen pair.
import type { ReactNode } from "react";
import { TextArea, TextInput } from "../../../../components";
import type { Task } from "../../../../data";
import type { ActionItem, WorkItemType } from "../../../../workspace/work-items/artifacts";
import { parentStatuses, statusLabel } from "../../../../workspace/work-items/kanban-columns";
import { riskLikelihoodLabels, riskLikelihoods } from "../../../../workspace/work-items/risk-likelihood";
import { impactCategories, impactLabels } from "../../../../workspace/work-items/risk-model";
import { formInitialRating, formResidualRating, type WorkItemFormState } from "../../services/work-item-form";
import { difficulties, difficultyLabels } from "../../../../workspace/work-items/work-item-metadata";
import { priorityLabels } from "../../services/kanban-card-fields";

export interface WorkItemFieldsProps {
  type: WorkItemType;
  state: WorkItemFormState;
  onChange(patch: Partial<WorkItemFormState>): void;
  offered: readonly ActionItem[];
  requiredArtifactId?: string | null;
  dependencies: readonly Task[];
  compact?: boolean;
}

const selectClass = "h-9 w-full rounded-md border border-line bg-surface px-2 text-sm text-fg";

function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <label className="flex flex-col gap-1 text-xs font-medium text-fg-muted">
      {label}
      {children}
    </label>
  );
}

function Section({ title, children, compact }: { title: string; children: ReactNode; compact?: boolean }) {
  return (
    <fieldset className="flex flex-col gap-3 rounded-lg border border-line p-3">
      <legend className="px-1 text-sm font-semibold text-fg">{title}</legend>
      <div className={compact ? "grid grid-cols-1 gap-3" : "grid grid-cols-1 gap-3 md:grid-cols-2"}>{children}</div>
    </fieldset>
  );
}

function Choice<T extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: T;
  options: readonly (readonly [T, string])[];
  onChange(value: T): void;
}) {
  return (
    <Field label={label}>
      <select className={selectClass} value={value} onChange={(event) => onChange(event.target.value as T)}>
        {options.map(([id, text]) => (
          <option key={id} value={id}>
            {text}
          </option>
        ))}
      </select>
    </Field>
  );
}

const impactOptions = impactCategories.map((id) => [id, impactLabels[id]] as const);
const likelihoodOptions = riskLikelihoods.map((id) => [id, riskLikelihoodLabels[id]] as const);
const ratingLine = (impact: string, likelihood: string, rating: string) =>
  `Impact: ${impact} | Likelihood: ${likelihood} | Rating: ${rating}`;

export function WorkItemFields({
  type,
  state,
  onChange,
  offered,
  requiredArtifactId,
  dependencies,
  compact,
}: WorkItemFieldsProps) {
  const risk = type === "risk";
  const noun = risk ? "risk" : "task";
  const initial = formInitialRating(state);
  const residual = formResidualRating(state);
  const toggleArtifact = (id: string, checked: boolean) =>
    onChange({
      appliedArtifactIds: checked
        ? [...new Set([...state.appliedArtifactIds, id])]
        : state.appliedArtifactIds.filter((entry) => entry !== id),
      appliedArtifactsChanged: true,
    });
  return (
    <div className="flex flex-col gap-3">
      <Section title={risk ? "Risk capture" : "Task capture"} compact={compact}>
        <Field label={risk ? "Risk name" : "Task name"}>
          <TextInput
            required
            value={state.title}
            placeholder={`New ${noun}`}
            onChange={(event) => onChange({ title: event.target.value })}
          />
        </Field>
        <Field label="Owner">
          <TextInput value={state.owner} onChange={(event) => onChange({ owner: event.target.value })} />
        </Field>
        <div className={compact ? "" : "md:col-span-2"}>
          <Field label={risk ? "Risk description" : "Description"}>
            <TextArea
              value={state.description}
              placeholder={risk ? "Describe the risk scenario and why it matters." : "Add context, owner, or outcome."}
              onChange={(event) => onChange({ description: event.target.value })}
            />
          </Field>
        </div>
      </Section>
      <Section title={risk ? "Risk details" : "Task details"} compact={compact}>
        <Choice
          label="Status"
          value={state.status}
          options={parentStatuses.map((id) => [id, statusLabel(id)] as const)}
          onChange={(status) => onChange({ status })}
        />
        {risk ? (
          <>
            <Choice
              label="Impact"
              value={state.impact}
              options={impactOptions}
              onChange={(impact) => onChange({ impact })}
            />
            <Choice
              label="Likelihood"
              value={state.likelihood}
              options={likelihoodOptions}
              onChange={(likelihood) => onChange({ likelihood })}
            />
            <Field label="Initial risk rating">
              <TextInput readOnly value={initial} />
              <span className="font-normal text-fg-subtle">
                {ratingLine(impactLabels[state.impact], riskLikelihoodLabels[state.likelihood], initial)}
              </span>
            </Field>
          </>
        ) : (
          <>
            <Choice
              label="Priority"
              value={state.priority}
              options={Object.entries(priorityLabels) as [Task["priority"], string][]}
              onChange={(priority) => onChange({ priority })}
            />
            <Choice
              label="Difficulty"
              value={state.difficulty}
              options={difficulties.map((id) => [id, difficultyLabels[id]] as const)}
              onChange={(difficulty) => onChange({ difficulty })}
            />
          </>
        )}
      </Section>
      {risk ? (
        <Section title="Mitigation" compact={compact}>
          <div className={compact ? "" : "md:col-span-2"}>
            <Field label="Mitigation">
              <TextArea
                value={state.mitigation}
                placeholder="Describe mitigation plan and controls."
                onChange={(event) => onChange({ mitigation: event.target.value })}
              />
            </Field>
          </div>
          <Choice
            label="Residual impact"
            value={state.residualImpact}
            options={impactOptions}
            onChange={(residualImpact) => onChange({ residualImpact })}
          />
          <Choice
            label="Residual likelihood"
            value={state.residualLikelihood}
            options={likelihoodOptions}
            onChange={(residualLikelihood) => onChange({ residualLikelihood })}
          />
          <Field label="Residual risk rating">
            <TextInput readOnly value={residual} />
            <span className="font-normal text-fg-subtle">
              {ratingLine(impactLabels[state.residualImpact], riskLikelihoodLabels[state.residualLikelihood], residual)}
            </span>
          </Field>
          <div className={compact ? "" : "md:col-span-2"}>
            <Field label="Evaluation">
              <TextArea
                value={state.evaluation}
                placeholder="Review notes and next evaluation step."
                onChange={(event) => onChange({ evaluation: event.target.value })}
              />
            </Field>
          </div>
        </Section>
      ) : (
        <Section title="Timing" compact={compact}>
          <Field label="Start Date">
            <TextInput
              type="date"
              value={state.startDate}
              onChange={(event) => onChange({ startDate: event.target.value })}
            />
          </Field>
          <Field label="Due / Target Date">
            <TextInput
              type="date"
              value={state.dueDate}
              onChange={(event) => onChange({ dueDate: event.target.value })}
            />
          </Field>
          <Field label="Follow up date">
            <TextInput
              type="date"
              value={state.followUpDate}
              onChange={(event) => onChange({ followUpDate: event.target.value })}
            />
          </Field>
          <Field label="Dependency">
            <select
              className={selectClass}
              value={state.parentId}
              onChange={(event) => onChange({ parentId: event.target.value })}
            >
              <option value="">No dependency</option>
              {dependencies.map((item) => (
                <option key={item.id} value={item.id}>
                  Depends on: {item.title}
                </option>
              ))}
            </select>
          </Field>
        </Section>
      )}
      {offered.length > 0 && (
        <fieldset className="flex flex-col gap-2 rounded-lg border border-line p-3">
          <legend className="px-1 text-sm font-semibold text-fg">Applied Artifacts</legend>
          {offered.map((artifact) => {
            const required = artifact.id === requiredArtifactId;
            return (
              <label key={artifact.id} className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={required || state.appliedArtifactIds.includes(artifact.id)}
                  disabled={required}
                  onChange={(event) => toggleArtifact(artifact.id, event.target.checked)}
                />
                <span className="flex-1">{artifact.title}</span>
                {required && <span className="text-xs text-fg-subtle">Required</span>}
              </label>
            );
          })}
        </fieldset>
      )}
    </div>
  );
}
