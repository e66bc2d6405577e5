// The three-step "New project" dialog: details, experience, appearance. The
// new project sorts last in the sidebar, starts with an empty overview
// dashboard, becomes the active project and opens at its overview.
import { useState } from "react";
import { Check } from "lucide-react";
import {
  Button,
  ExperienceModePicker,
  Modal,
  ProjectAppearanceFields,
  StreakDayPicker,
  TextArea,
  TextInput,
  cx,
  type ProjectIconEffect,
} from "../../components";
import { storageKeys, useCreateProject, writeStoredText, type ExperienceMode } from "../../data";
import { useAppearanceUnlocks } from "../../momentum";
import { defaultStreakDays } from "../../components/experience/experience-modes";
import { openProjectOverview } from "../../routing";
import { useSidebarModel } from "./sidebar-model";

interface Draft {
  step: 1 | 2 | 3;
  name: string;
  description: string;
  icon: string;
  color: string;
  effect: ProjectIconEffect;
  experience: ExperienceMode;
  streakDays: number[];
}

const freshDraft = (): Draft => ({
  step: 1,
  name: "",
  description: "",
  icon: "briefcase",
  color: "indigo",
  effect: "none",
  experience: "standard",
  streakDays: [...defaultStreakDays],
});

export const dashboardLayoutKey = storageKeys.projectOverviewLayout;

const steps = [
  { number: 1, title: "Details" },
  { number: 2, title: "Experience" },
  { number: 3, title: "Appearance" },
] as const;

function StepIndicator({ current }: { current: number }) {
  return (
    <ol className="mb-4 grid grid-cols-3 gap-2">
      {steps.map((step) => {
        const done = step.number < current;
        const here = step.number === current;
        return (
          <li
            key={step.number}
            aria-current={here ? "step" : undefined}
            className={cx(
              "rounded-lg border px-3 py-2",
              here ? "border-accent bg-accent/10" : "border-line",
              done && "bg-surface-muted",
            )}
          >
            <span className="flex items-center gap-1 text-[11px] font-medium uppercase tracking-wide text-fg-subtle">
              {done && <Check className="size-3 text-emerald-500" aria-label="Done" />}
              {`Step ${step.number}`}
            </span>
            <span className={cx("block text-sm font-semibold", here ? "text-fg" : "text-fg-muted")}>{step.title}</span>
          </li>
        );
      })}
    </ol>
  );
}

export function NewProjectDialog() {
  const model = useSidebarModel();
  const createProject = useCreateProject();
  const open = model.newProjectOpen;
  const creating = createProject.isPending;
  const close = () => {
    if (!creating) model.setNewProjectOpen(false);
  };
  // The form is born with each opening, so every opening starts blank.
  return (
    <Modal title="New project" open={open} onClose={close} busy={creating} contentClassName="space-y-4">
      <NewProjectForm createProject={createProject} close={close} />
    </Modal>
  );
}

function NewProjectForm({
  createProject,
  close,
}: {
  createProject: ReturnType<typeof useCreateProject>;
  close: () => void;
}) {
  const model = useSidebarModel();
  const [draft, setDraft] = useState<Draft>(freshDraft);
  const [error, setError] = useState<string | null>(null);
  const creating = createProject.isPending;
  const unlocks = useAppearanceUnlocks();
  const momentum = draft.experience === "momentum";
  const nameBlank = draft.name.trim() === "";
  const edit = (patch: Partial<Draft>) => setDraft((current) => ({ ...current, ...patch }));

  const create = async () => {
    if (nameBlank || creating) return;
    setError(null);
    try {
      const project = await createProject.mutateAsync({
        name: draft.name.trim(),
        description: draft.description.trim(),
        experienceMode: draft.experience,
        metadata: {
          sidebarOrder: model.projects.length,
          favorite: false,
          icon: draft.icon,
          color: draft.color,
          iconEffect: draft.effect,
          momentumStreakActiveWeekdays: momentum ? draft.streakDays : [...defaultStreakDays],
        },
      });
      // Without it the overview only starts with its default cards.
      writeStoredText(dashboardLayoutKey(project.id), "[]");
      model.setNewProjectOpen(false);
      model.expandProject(project.id);
      openProjectOverview(model.navigate, project.id);
    } catch (failure) {
      console.error("[sidebar] create project failed", failure);
      setError(failure instanceof Error ? failure.message : String(failure));
    }
  };

  return (
    <>
      <p className="-mt-1 text-sm text-fg-muted">Set up your project in a few quick steps.</p>
      <StepIndicator current={draft.step} />
      {draft.step === 1 && (
        <section className="space-y-3">
          <div>
            <h3 className="text-sm font-semibold text-fg">Project details</h3>
            <p className="text-xs text-fg-muted">
              Add a clear name and optional context so your workspace starts with the right framing.
            </p>
          </div>
          <TextInput
            aria-label="Project name"
            placeholder="Project name"
            value={draft.name}
            required
            autoFocus
            onChange={(event) => edit({ name: event.target.value })}
            onKeyDown={(event) => {
              if (event.key === "Enter" && !nameBlank) edit({ step: 2 });
            }}
          />
          <TextArea
            aria-label="Project description"
            rows={4}
            value={draft.description}
            placeholder="What opportunity, problem, or initiative is this project about?"
            onChange={(event) => edit({ description: event.target.value })}
          />
        </section>
      )}
      {draft.step === 2 && (
        <div className="space-y-4">
          <ExperienceModePicker value={draft.experience} onChange={(experience) => edit({ experience })} />
          {momentum && <StreakDayPicker selected={draft.streakDays} onChange={(streakDays) => edit({ streakDays })} />}
        </div>
      )}
      {draft.step === 3 && (
        <div className="space-y-5">
          <ProjectAppearanceFields
            value={draft}
            onChange={edit}
            momentum={momentum}
            unlocks={unlocks}
            allChoicesWithoutMomentum={false}
            texts={{
              effectTitle: "Icon Effect",
              iconHint: "Choose how this project appears across your sidebar and cards.",
              colorHint: "Pick an accent color for quick visual scanning.",
              effectHint: momentum
                ? "Reach higher levels to unlock the animated border and shimmer styles."
                : "Choose a subtle border or shimmer style for your project icon.",
            }}
          />
        </div>
      )}
      {error && (
        <p role="alert" className="text-sm text-red-600">
          {error}
        </p>
      )}
      <div className="flex justify-between gap-2 border-t border-line pt-4">
        {draft.step === 1 ? (
          <Button variant="secondary" onClick={close} disabled={creating}>
            Close
          </Button>
        ) : (
          <Button
            variant="secondary"
            onClick={() => edit({ step: (draft.step - 1) as Draft["step"] })}
            disabled={creating}
          >
            Back
          </Button>
        )}
        {draft.step < 3 ? (
          <Button disabled={nameBlank} onClick={() => edit({ step: (draft.step + 1) as Draft["step"] })}>
            Next
          </Button>
        ) : (
          <Button disabled={creating || nameBlank} onClick={() => void create()}>
            Create project
          </Button>
        )}
      </div>
    </>
  );
}
