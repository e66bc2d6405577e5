// The project operations the pages use: name rules, the momentum reports of a
// created or completed project, the clean-up around a deletion and the project
// workspace (the project with its notes and tasks).
//
// A deleted project takes its planning frameworks with it. The schema would only
// detach them (their project becomes null), leaving frameworks no page can reach,
// so the service deletes them itself, right after the project row.
import { isDesktopShell } from "../../bridge";
import { removeProjectFileAssets } from "../api/files/file-asset-commands";
import { FrameworkRepository } from "../api/planning/framework-repository";
import { NoteRepository } from "../api/knowledge/note-repository";
import {
  ProjectRepository,
  type CreateProjectInput,
  type UpdateProjectInput,
} from "../api/projects/project-repository";
import { TaskRepository } from "../api/projects/task-repository";
import type { Note, Project, Task } from "../types/records";
import { reportAction, type ActionRecorder } from "./action-recorder";
import { runProjectDeletionHooks } from "./project-deletion-hooks";
import { settingsService, type SettingsService } from "./settings-service";
import { removeProjectWaypoints } from "./waypoints";

export const projectNameRequired = "Project name is required";
export const projectFileAssetsWarning = "Could not delete project file assets.";
export const projectFrameworksWarning = "Could not delete the frameworks of a deleted project.";

export interface ProjectWorkspace {
  project: Project;
  notes: Note[];
  tasks: Task[];
}

// Where a workspace read takes a project's notes and tasks from, when not
// straight from the database (the query cache, which shares them with pages).
export interface WorkspaceLoaders {
  notes: (projectId: string) => Promise<Note[]>;
  tasks: (projectId: string) => Promise<Task[]>;
}

export interface ProjectServiceDependencies {
  settings?: SettingsService;
  // Defaults to the recorder the momentum service registered.
  recordAction?: ActionRecorder;
  frameworks?: FrameworkRepository;
}

const projectNotFound = (id: string) => `Project ${id} not found`;

export class ProjectService {
  constructor(
    private readonly projectRepository = new ProjectRepository(),
    private readonly noteRepository = new NoteRepository(),
    private readonly taskRepository = new TaskRepository(),
    private readonly dependencies: ProjectServiceDependencies = {},
  ) {}

  listProjects(): Promise<Project[]> {
    return this.projectRepository.list();
  }

  getProject(id: string): Promise<Project | null> {
    return this.projectRepository.getById(id);
  }

  async createProject(input: CreateProjectInput): Promise<Project> {
    const name = input.name.trim();
    if (!name) throw new Error(projectNameRequired);
    const project = await this.projectRepository.create({
      ...input,
      name,
      experienceMode: input.experienceMode ?? "standard",
    });
    this.report("project_created", project, project.createdAt, { experienceMode: project.experienceMode });
    return project;
  }

  async updateProject(id: string, patch: UpdateProjectInput): Promise<Project> {
    const current = await this.projectRepository.getById(id);
    if (!current) throw new Error(projectNotFound(id));
    const name = typeof patch.name === "string" ? patch.name.trim() : patch.name;
    if (name === "") throw new Error(projectNameRequired);
    const project = await this.projectRepository.update(id, { ...patch, name });
    if (current.status !== "completed" && project.status === "completed") {
      this.report("project_completed", project, project.updatedAt, {});
    }
    return project;
  }

  // The row goes first: a failed delete then leaves the project whole, while a
  // failed clean-up afterwards only leaves unreachable rows, bytes or pins behind.
  // The framework ids are read before, since the delete detaches them.
  async deleteProject(id: string): Promise<Project> {
    const project = await this.projectRepository.getById(id);
    if (!project) throw new Error(projectNotFound(id));
    const frameworks = this.dependencies.frameworks ?? new FrameworkRepository();
    const frameworkInstanceIds = await frameworks.listInstanceIdsByProject(id);
    await this.projectRepository.delete(id);
    try {
      await frameworks.deleteInstances(frameworkInstanceIds);
    } catch (error) {
      console.warn(projectFrameworksWarning, error);
    }
    runProjectDeletionHooks({ projectId: id, frameworkInstanceIds });
    if (isDesktopShell()) {
      try {
        await removeProjectFileAssets(id);
      } catch (error) {
        console.warn(projectFileAssetsWarning, error);
      }
    }
    const settings = this.dependencies.settings ?? settingsService;
    const navigation = await settings.getNavigationPaneSettings();
    await settings.updateNavigationPaneSettings(removeProjectWaypoints(navigation, id));
    return project;
  }

  // `loadTasks` lets a caller take the tasks from where it keeps them.
  async getWorkspace(id: string, load: Partial<WorkspaceLoaders> = {}): Promise<ProjectWorkspace | null> {
    const project = await this.projectRepository.getById(id);
    if (!project) return null;
    const [notes, tasks] = await Promise.all([
      load.notes ? load.notes(id) : this.noteRepository.list(id),
      load.tasks ? load.tasks(id) : this.taskRepository.listByProject(id),
    ]);
    return { project, notes, tasks };
  }

  private report(action: string, project: Project, occurredAt: string, metadata: Record<string, unknown>): void {
    reportAction(
      {
        action,
        entityId: project.id,
        projectId: project.id,
        occurredAt,
        metadata: { ...metadata, normalizedContent: project.name.trim().toLowerCase(), title: project.name },
      },
      this.dependencies.recordAction,
    );
  }
}

export const projectService = new ProjectService();
