// The one way pages create, load, edit and delete planning frameworks. Every
// load keeps an instance's sections in step with its template (a field added to
// the template gets its section, after the highest sort order) and carries text
// of older OPORD schemas over to the current fields. Creations and edits are
// reported to the momentum service without waiting.
//
// Writes that belong together stand or fall together: the sections of a new
// framework, the sections a load adds and the texts a restore writes each go in
// one statement, and a framework whose sections or SCQA entry could not be
// written is removed again, so no framework is left without its sections.
import {
  FrameworkRepository,
  ScqaRepository,
  reportAction,
  scqaTextFields,
  type ActionRecorder,
  type FrameworkSection,
  type FrameworkSectionWrite,
  type FrameworkTemplate,
  type UpdateScqaEntryInput,
  flattenSectionFields,
} from "../../data";
import type { FrameworkKind, FrameworkVersion, FrameworkVersionSource, ProjectFramework } from "./planning-types";
import { normalizeFrameworkTitle } from "./framework-names";
import {
  addFrameworkVersion,
  frameworkKindOf,
  readVersionHistory,
  setActiveFrameworkVersion,
} from "./framework-versions";
import { legacyOpordKeyMap } from "./legacy-opord-keys";
import { ScqaService } from "./scqa-service";
import { frameworkVersionLabel } from "./version-labels";

export const frameworkReloadFailed = "Framework instance was created but could not be reloaded";
export const frameworkUndoWarning = "Could not remove a framework whose creation failed.";
const templateNotFound = (id: string) => `Framework template ${id} not found`;
const noVersions = (id: string) => `Framework template ${id} keeps no versions`;
const versionNotFound = (id: string) => `Framework version ${id} not found`;

// The first section of each key; a second one of a key stays unused.
function sectionsByKey(sections: readonly FrameworkSection[]): Map<string, FrameworkSection> {
  const byKey = new Map<string, FrameworkSection>();
  for (const section of sections) if (!byKey.has(section.sectionKey)) byKey.set(section.sectionKey, section);
  return byKey;
}

export interface CreateProjectFrameworkInput {
  projectId: string;
  templateId: string;
  title?: string | null;
}

export interface SaveFrameworkVersionInput {
  source?: FrameworkVersionSource;
  // The numbered label of the source when absent.
  label?: string;
}

export interface FrameworkServiceDependencies {
  // Defaults to the recorder the momentum service registered.
  recordAction?: ActionRecorder;
}

export class FrameworkService {
  // The running section sync of each framework: loads of one framework that
  // overlap take turns, so each field gets exactly one section.
  private readonly syncs = new Map<string, Promise<ProjectFramework>>();
  private readonly scqa: ScqaService;

  constructor(
    private readonly repository = new FrameworkRepository(),
    private readonly scqaRepository = new ScqaRepository(),
    private readonly dependencies: FrameworkServiceDependencies = {},
  ) {
    this.scqa = new ScqaService(scqaRepository, dependencies);
  }

  listTemplates(): Promise<FrameworkTemplate[]> {
    return this.repository.listTemplates();
  }

  // Oldest first.
  async listProjectFrameworks(projectId: string): Promise<ProjectFramework[]> {
    const frameworks = await this.repository.listInstancesByProject(projectId);
    return Promise.all(frameworks.map((framework) => this.syncInstanceSections(framework)));
  }

  // Null when the framework is missing or belongs to another project.
  async getProjectFramework(projectId: string, instanceId: string): Promise<ProjectFramework | null> {
    const framework = await this.repository.getInstanceById(instanceId);
    if (!framework || framework.instance.projectId !== projectId) return null;
    return this.syncInstanceSections(framework);
  }

  async createProjectFramework(input: CreateProjectFrameworkInput): Promise<ProjectFramework> {
    const template = await this.repository.getTemplateById(input.templateId);
    if (!template) throw new Error(templateNotFound(input.templateId));
    const title = normalizeFrameworkTitle(input.title);
    const instance = await this.repository.createInstance({
      templateId: template.id,
      projectId: input.projectId,
      title,
    });
    let created: ProjectFramework | null;
    try {
      const fields = flattenSectionFields(template.schema.sections);
      await this.repository.createSections(
        instance.id,
        fields.map((field, index) => ({ sectionKey: field.key, sortOrder: index })),
      );
      if (template.id === "template-scqa") {
        await this.scqaRepository.create({ frameworkInstanceId: instance.id, projectId: input.projectId });
      }
      created = await this.repository.getInstanceById(instance.id);
      if (!created) throw new Error(frameworkReloadFailed);
    } catch (error) {
      // The cascade takes whatever sections and entry were written with it.
      await this.repository.deleteInstance(instance.id).catch((undoError: unknown) => {
        console.warn(frameworkUndoWarning, undoError);
      });
      throw error;
    }
    const framework = await this.syncInstanceSections(created);
    reportAction(
      {
        action: "framework_created",
        entityId: instance.id,
        metadata: {
          normalizedContent: `${template.name}\n${title}`.trim().toLowerCase(),
          templateId: template.id,
          title: title || template.name,
        },
        occurredAt: framework.instance.createdAt,
        projectId: input.projectId,
      },
      this.dependencies.recordAction,
    );
    return framework;
  }

  async updateSection(sectionId: string, content: string): Promise<FrameworkSection> {
    const section = await this.repository.updateSection(sectionId, { content, metadata: {} });
    const instance = await this.repository.findInstance(section.instanceId).catch(() => null);
    this.reportSectionEdit(section, instance?.projectId ?? undefined);
    return section;
  }

  deleteInstance(instanceId: string): Promise<void> {
    return this.repository.deleteInstance(instanceId);
  }

  // Adds the sections of fields the framework lacks and, for OPORD, carries
  // legacy text over. Answers the framework unchanged when nothing changed.
  syncInstanceSections(framework: ProjectFramework): Promise<ProjectFramework> {
    const id = framework.instance.id;
    const previous = this.syncs.get(id);
    // Behind another sync of the same framework, start from what it wrote.
    const start = previous
      ? previous.then(
          async () => (await this.repository.getInstanceById(id)) ?? framework,
          async () => (await this.repository.getInstanceById(id)) ?? framework,
        )
      : Promise.resolve(framework);
    const run = start.then((current) => this.syncNow(current));
    this.syncs.set(id, run);
    const forget = () => {
      if (this.syncs.get(id) === run) this.syncs.delete(id);
    };
    run.then(forget, forget);
    return run;
  }

  // Copies legacy OPORD text into blank current fields, in the map's order, and
  // writes every copy in one statement. Answers the new section list (and
  // updates `byKey`), or null when nothing was copied. The legacy sections keep
  // their text, so a current field cleared later is filled again on the next
  // load.
  async migrateLegacyOpordContent(
    sections: readonly FrameworkSection[],
    byKey: Map<string, FrameworkSection>,
  ): Promise<FrameworkSection[] | null> {
    const pending = new Map<string, FrameworkSection>();
    for (const [legacyKey, currentKey] of legacyOpordKeyMap) {
      const legacy = byKey.get(legacyKey);
      const current = pending.get(currentKey) ?? byKey.get(currentKey);
      if (!legacy || !current || !legacy.content.trim() || current.content.trim()) continue;
      pending.set(currentKey, {
        ...current,
        content: legacy.content,
        metadata: { ...current.metadata, migratedFrom: legacyKey },
      });
    }
    if (pending.size === 0) return null;
    const writes: FrameworkSectionWrite[] = [...pending.values()].map(({ id, content, metadata }) => ({
      id,
      content,
      metadata,
    }));
    const written = new Map((await this.repository.updateSections(writes)).map((section) => [section.id, section]));
    for (const section of written.values()) byKey.set(section.sectionKey, section);
    return sections.map((section) => written.get(section.id) ?? section);
  }

  // Saves the framework's stored texts as a new active version.
  async saveVersion(framework: ProjectFramework, input: SaveFrameworkVersionInput = {}): Promise<FrameworkVersion> {
    const kind = this.kindOf(framework);
    const source = input.source ?? "manual";
    const draftsByKey = await this.storedTexts(kind, framework);
    const label =
      input.label ?? frameworkVersionLabel(source, readVersionHistory(kind, framework.instance.id).versions);
    return addFrameworkVersion(kind, framework.instance.id, { draftsByKey, label, source });
  }

  // Writes a saved version's texts back (a field the version lacks becomes "")
  // in one statement and makes the version active. Answers the framework with
  // the restored sections; an SCQA framework's texts go to its entry.
  async restoreVersion(framework: ProjectFramework, versionId: string): Promise<ProjectFramework> {
    const kind = this.kindOf(framework);
    const version = readVersionHistory(kind, framework.instance.id).versions.find((entry) => entry.id === versionId);
    if (!version) throw new Error(versionNotFound(versionId));
    let restored = framework;
    if (kind === "scqa") {
      const entry = await this.scqa.ensureFrameworkEntry(framework.instance.projectId ?? "", framework.instance.id);
      const patch: UpdateScqaEntryInput = {};
      for (const field of scqaTextFields) patch[field] = version.draftsByKey[field] ?? "";
      await this.scqa.updateEntry(entry.id, patch);
    } else {
      const byKey = sectionsByKey(framework.sections);
      const writes = flattenSectionFields(framework.template.schema.sections).flatMap((field) => {
        const section = byKey.get(field.key);
        const content = version.draftsByKey[field.key] ?? "";
        return section && section.content !== content ? [{ id: section.id, content, metadata: {} }] : [];
      });
      const written = await this.repository.updateSections(writes);
      const byId = new Map(written.map((section) => [section.id, section]));
      for (const section of written) this.reportSectionEdit(section, framework.instance.projectId ?? undefined);
      restored = { ...framework, sections: framework.sections.map((section) => byId.get(section.id) ?? section) };
    }
    setActiveFrameworkVersion(kind, framework.instance.id, version.id);
    return restored;
  }

  private async syncNow(framework: ProjectFramework): Promise<ProjectFramework> {
    const fields = flattenSectionFields(framework.template.schema.sections);
    const byKey = sectionsByKey(framework.sections);
    const next = framework.sections.reduce((highest, section) => Math.max(highest, section.sortOrder), -1) + 1;
    const missing = fields.filter((field) => !byKey.has(field.key));
    const created = await this.repository.createSections(
      framework.instance.id,
      missing.map((field, index) => ({ sectionKey: field.key, sortOrder: next + index })),
    );
    for (const section of created) byKey.set(section.sectionKey, section);
    let sections = [...framework.sections, ...created];
    let changed = created.length > 0;
    if (framework.template.id === "template-opord") {
      const migrated = await this.migrateLegacyOpordContent(sections, byKey);
      if (migrated) {
        sections = migrated;
        changed = true;
      }
    }
    if (!changed) return framework;
    return { ...framework, sections: sections.sort((a, b) => a.sortOrder - b.sortOrder) };
  }

  private kindOf(framework: ProjectFramework): FrameworkKind {
    const kind = frameworkKindOf(framework.template.id);
    if (!kind) throw new Error(noVersions(framework.template.id));
    return kind;
  }

  private async storedTexts(kind: FrameworkKind, framework: ProjectFramework): Promise<Record<string, string>> {
    const texts: Record<string, string> = {};
    if (kind === "scqa") {
      const entry = await this.scqa.ensureFrameworkEntry(framework.instance.projectId ?? "", framework.instance.id);
      for (const field of scqaTextFields) texts[field] = entry[field];
      return texts;
    }
    const byKey = sectionsByKey(framework.sections);
    for (const field of flattenSectionFields(framework.template.schema.sections)) {
      texts[field.key] = byKey.get(field.key)?.content ?? "";
    }
    return texts;
  }

  private reportSectionEdit(section: FrameworkSection, projectId: string | undefined): void {
    const trimmed = section.content.trim();
    reportAction(
      {
        action: "planning_narrative_updated",
        entityId: section.id,
        metadata: {
          contentLength: trimmed.length,
          normalizedContent: trimmed.toLowerCase(),
          title: section.sectionKey,
        },
        occurredAt: section.updatedAt,
        projectId,
      },
      this.dependencies.recordAction,
    );
  }
}

export const frameworkService = new FrameworkService();
