// The SCQA entries of SCQA frameworks: one entry per framework, holding its 26
// texts. Edits are reported to the momentum service without waiting.
import {
  ScqaRepository,
  reportAction,
  scqaTextFields,
  type ActionRecorder,
  type ScqaEntry,
  type ScqaTextField,
  type UpdateScqaEntryInput,
} from "../../data";

export const scqaNarrativeTitle = "SCQA strategy narrative";

const isScqaTextField = (key: string): key is ScqaTextField => (scqaTextFields as readonly string[]).includes(key);

export interface ScqaServiceDependencies {
  // Defaults to the recorder the momentum service registered.
  recordAction?: ActionRecorder;
}

export class ScqaService {
  constructor(
    private readonly repository = new ScqaRepository(),
    private readonly dependencies: ScqaServiceDependencies = {},
  ) {}

  listProjectEntries(projectId: string): Promise<ScqaEntry[]> {
    return this.repository.listByProjectId(projectId);
  }

  // Reading creates a missing entry. Two first reads may race; the database
  // refuses the second entry, and that reader takes the one just written.
  async ensureFrameworkEntry(projectId: string, instanceId: string): Promise<ScqaEntry> {
    const existing = await this.repository.getByFrameworkInstanceId(instanceId);
    if (existing) return existing;
    try {
      return await this.repository.create({ frameworkInstanceId: instanceId, projectId });
    } catch (error) {
      const written = await this.repository.getByFrameworkInstanceId(instanceId);
      if (written) return written;
      throw error;
    }
  }

  async updateEntry(entryId: string, patch: UpdateScqaEntryInput): Promise<ScqaEntry> {
    const entry = await this.repository.update(entryId, patch);
    const text = Object.entries(patch)
      .filter(([key, value]) => isScqaTextField(key) && typeof value === "string")
      .map(([, value]) => value as string)
      .join("\n")
      .trim();
    reportAction(
      {
        action: "planning_narrative_updated",
        entityId: entry.id,
        metadata: { contentLength: text.length, normalizedContent: text.toLowerCase(), title: scqaNarrativeTitle },
        occurredAt: entry.updatedAt,
        projectId: entry.projectId,
      },
      this.dependencies.recordAction,
    );
    return entry;
  }
}

export const scqaService = new ScqaService();
