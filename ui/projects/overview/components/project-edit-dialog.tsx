// The "Edit project" dialog of a project page: General (name, description,
// status), Experience (mode and streak days), Appearance (icon, colour, effect,
// limited by the user's unlocks in momentum mode) and Danger (delete, which
// needs the project's exact name). Opening starts a fresh draft from the
// project on the General tab.
import { useState } from "react";
import {
  Button,
  ExperienceModePicker,
  Modal,
  ProjectAppearanceFields,
  StreakDayPicker,
  TextArea,
  TextInput,
  cx,
  errorMessageOf,
  readProjectAppearance,
  showToast,
  type ProjectIconEffect,
} from "../../../components";
import {
  sameWeekdays,
  streakActiveWeekdays,
  useDeleteProject,
  useUpdateProject,
  type ExperienceMode,
  type Project,
  type ProjectStatus,
} from "../../../data";
import { useAppearanceUnlocks } from "../../../momentum";
import { useShellNavigate } from "../../../routing";
import { removeProjectOverviewLayout } from "../services/project-overview-layout";

type Tab = "General" | "Experience" | "Appearance" | "Danger";
const tabs: readonly Tab[] = ["General", "Experience", "Appearance", "Danger"];
const statuses: readonly { value: ProjectStatus; label: string }[] = [
  { value: "active", label: "Active" },
  { value: "completed", label: "Completed" },
  { value: "archived", label: "Archived" },
];

interface Draft {
  name: string;
  description: string;
  status: ProjectStatus;
  experienceMode: ExperienceMode;
  streakDays: number[];
  icon: string;
  color: string;
  effect: ProjectIconEffect;
}

function draftOf(project: Project): Draft {
  const appearance = readProjectAppearance(project.metadata);
  return {
    name: project.name,
    description: project.description,
    status: project.status,
    experienceMode: project.experienceMode,
    streakDays: streakActiveWeekdays(project.metadata),
    icon: appearance.icon,
    color: appearance.color,
    effect: appearance.effect,
  };
}

export const streakChangeQuestion = "Changing active streak days can break this project's current streak. Continue?";

// The typed name is born with each opening, so every opening starts blank.
export function DeleteProjectDialog({
  project,
  open,
  onClose,
  onDeleted,
}: {
  project: Project;
  open: boolean;
  onClose(): void;
  onDeleted(): void;
}) {
  const deleteProject = useDeleteProject();
  return (
    <Modal
      title="Delete project?"
      open={open}
      onClose={() => !deleteProject.isPending && onClose()}
      busy={deleteProject.isPending}
      contentClassName="space-y-3"
    >
      <DeleteProjectForm project={project} deleteProject={deleteProject} onClose={onClose} onDeleted={onDeleted} />
    </Modal>
  );
}

function DeleteProjectForm({
  project,
  deleteProject,
  onClose,
  onDeleted,
}: {
  project: Project;
  deleteProject: ReturnType<typeof useDeleteProject>;
  onClose(): void;
  onDeleted(): void;
}) {
  const [typed, setTyped] = useState("");
  const [error, setError] = useState<string | null>(null);
  const confirm = async () => {
    if (typed !== project.name || deleteProject.isPending) return;
    setError(null);
    try {
      await deleteProject.mutateAsync(project.id);
      removeProjectOverviewLayout(project.id);
      onDeleted();
    } catch (failure) {
      setError(errorMessageOf(failure));
    }
  };
  return (
    <>
      <p className="text-sm text-fg">
        This action cannot be undone. Type <strong className="font-semibold">{project.name}</strong> to confirm
        deletion.
      </p>
      <TextInput
        aria-label="Project name to confirm"
        placeholder={project.name}
        value={typed}
        autoFocus
        onChange={(event) => setTyped(event.target.value)}
      />
      {error && (
        <p role="alert" className="text-sm text-red-600">
          {error}
        </p>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="secondary" disabled={deleteProject.isPending} onClick={onClose}>
          Cancel
        </Button>
        <Button
          className="bg-rose-600 hover:bg-rose-700"
          disabled={typed !== project.name || deleteProject.isPending}
          onClick={() => void confirm()}
        >
          {deleteProject.isPending ? "Deleting..." : "Delete project"}
        </Button>
      </div>
    </>
  );
}

// The draft is born with each opening from the project as it is then, on the
// General tab; later changes of the project leave an open draft alone.
export function ProjectEditDialog({ project, open, onClose }: { project: Project; open: boolean; onClose(): void }) {
  return open ? <ProjectEditForm project={project} onClose={onClose} /> : null;
}

function ProjectEditForm({ project, onClose }: { project: Project; onClose(): void }) {
  const navigate = useShellNavigate();
  const updateProject = useUpdateProject();
  const [tab, setTab] = useState<Tab>("General");
  const [draft, setDraft] = useState<Draft>(() => draftOf(project));
  const [error, setError] = useState<string | null>(null);
  const [askingStreak, setAskingStreak] = useState(false);
  const [deleteOpen, setDeleteOpen] = useState(false);

  const edit = (patch: Partial<Draft>) => setDraft((current) => ({ ...current, ...patch }));
  const momentum = draft.experienceMode === "momentum";
  const unlocks = useAppearanceUnlocks();
  const nameBlank = draft.name.trim() === "";

  const save = async () => {
    if (nameBlank || updateProject.isPending) return;
    setError(null);
    try {
      const saved = await updateProject.mutateAsync({
        projectId: project.id,
        input: {
          name: draft.name.trim(),
          description: draft.description,
          status: draft.status,
          experienceMode: draft.experienceMode,
          metadata: {
            ...project.metadata,
            icon: draft.icon,
            color: draft.color,
            iconEffect: draft.effect,
            momentumStreakActiveWeekdays: draft.streakDays,
          },
        },
      });
      onClose();
      showToast("Project updated", `"${saved.name}" was saved.`, "success");
    } catch (failure) {
      setError(errorMessageOf(failure));
    }
  };
  const requestSave = () => {
    if (
      momentum &&
      project.experienceMode === "momentum" &&
      !sameWeekdays(draft.streakDays, streakActiveWeekdays(project.metadata))
    ) {
      setAskingStreak(true);
      return;
    }
    void save();
  };
  const afterDelete = () => {
    setDeleteOpen(false);
    onClose();
    navigate("/home");
  };

  return (
    <>
      <Modal
        title="Edit project"
        open={!deleteOpen && !askingStreak}
        onClose={onClose}
        busy={updateProject.isPending}
        contentClassName="space-y-4"
      >
        <div role="tablist" aria-label="Project settings" className="flex gap-1 border-b border-line">
          {tabs.map((name) => (
            <button
              key={name}
              type="button"
              role="tab"
              aria-selected={tab === name}
              onClick={() => setTab(name)}
              className={cx(
                "-mb-px border-b-2 px-3 py-1.5 text-sm",
                tab === name ? "border-accent font-semibold text-fg" : "border-transparent text-fg-muted hover:text-fg",
              )}
            >
              {name}
            </button>
          ))}
        </div>
        {tab === "General" && (
          <div role="tabpanel" aria-label="General" className="space-y-3">
            <p className="text-xs text-fg-muted">
              Keep the project name, description, and lifecycle status easy to scan.
            </p>
            <label className="block space-y-1">
              <span className="text-xs font-medium text-fg-muted">Project name</span>
              <TextInput
                aria-label="Project name"
                required
                value={draft.name}
                onChange={(event) => edit({ name: event.target.value })}
              />
            </label>
            <label className="block space-y-1">
              <span className="text-xs font-medium text-fg-muted">Description</span>
              <TextArea
                aria-label="Description"
                rows={4}
                placeholder="Project description"
                value={draft.description}
                onChange={(event) => edit({ description: event.target.value })}
              />
            </label>
            <label className="block space-y-1">
              <span className="text-xs font-medium text-fg-muted">Status</span>
              <select
                aria-label="Status"
                value={draft.status}
                onChange={(event) => edit({ status: event.target.value as ProjectStatus })}
                className="w-full rounded-lg border border-line bg-surface px-3 py-2 text-sm text-fg"
              >
                {statuses.map((status) => (
                  <option key={status.value} value={status.value}>
                    {status.label}
                  </option>
                ))}
              </select>
            </label>
          </div>
        )}
        {tab === "Experience" && (
          <div role="tabpanel" aria-label="Experience" className="space-y-4">
            <ExperienceModePicker
              value={draft.experienceMode}
              onChange={(experienceMode) => edit({ experienceMode })}
            />
            {momentum && (
              <StreakDayPicker selected={draft.streakDays} onChange={(streakDays) => edit({ streakDays })} />
            )}
          </div>
        )}
        {tab === "Appearance" && (
          <div role="tabpanel" aria-label="Appearance" className="space-y-5">
            <p className="text-xs text-fg-muted">
              Tune how this project appears in navigation, cards, and quick scans.
            </p>
            <ProjectAppearanceFields
              value={draft}
              onChange={edit}
              momentum={momentum}
              unlocks={unlocks}
              allChoicesWithoutMomentum
              texts={{ effectTitle: "Icon effects" }}
            />
          </div>
        )}
        {tab === "Danger" && (
          <div role="tabpanel" aria-label="Danger" className="space-y-3 rounded-lg border border-rose-500/40 p-4">
            <h3 className="text-sm font-semibold text-fg">Delete Project</h3>
            <p className="text-xs text-fg-muted">
              Permanently delete this project and its project-specific tasks, artifacts, knowledge files, strategy
              entries, and activity records.
            </p>
            <Button className="bg-rose-600 hover:bg-rose-700" onClick={() => setDeleteOpen(true)}>
              Delete Project
            </Button>
          </div>
        )}
        {error && (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        )}
        {tab !== "Danger" && (
          <div className="flex justify-end gap-2 border-t border-line pt-4">
            <Button variant="secondary" onClick={onClose} disabled={updateProject.isPending}>
              Cancel
            </Button>
            <Button disabled={nameBlank || updateProject.isPending} onClick={requestSave}>
              Save changes
            </Button>
          </div>
        )}
      </Modal>
      <Modal
        title="Change streak days?"
        open={askingStreak}
        onClose={() => setAskingStreak(false)}
        contentClassName="space-y-4"
      >
        <p className="text-sm text-fg">{streakChangeQuestion}</p>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setAskingStreak(false)}>
            Cancel
          </Button>
          <Button
            onClick={() => {
              setAskingStreak(false);
              void save();
            }}
          >
            Continue
          </Button>
        </div>
      </Modal>
      <DeleteProjectDialog
        project={project}
        open={deleteOpen}
        onClose={() => setDeleteOpen(false)}
        onDeleted={afterDelete}
      />
    </>
  );
}
