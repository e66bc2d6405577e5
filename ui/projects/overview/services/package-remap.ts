// New ids for everything a package brings in. Each old id gets one new id of
// its kind's prefix, remembered, so every reference to it (a parent task, a
// section's framework, a thread's messages, a version's framework key) follows.
import { createId, isPlainObject, type JsonObject } from "../../../data";
import type { FrameworkVersionHistory } from "../../../workspace/planning/planning-types";
import type { ProjectExportSnapshot, VersionsByKind } from "./package-snapshot";

export class ImportIdRemapper {
  private readonly mapped = new Map<string, string>();

  setFixedMapping(oldId: string, newId: string): void {
    this.mapped.set(oldId, newId);
  }

  remap(id: string, prefix: string): string {
    let next = this.mapped.get(id);
    if (!next) {
      next = createId(prefix);
      this.mapped.set(id, next);
    }
    return next;
  }

  maybeRemap(id: string | null | undefined, prefix: string): string | null {
    return id ? this.remap(id, prefix) : null;
  }
}

function remapVersions(versions: VersionsByKind, ids: ImportIdRemapper): VersionsByKind {
  const remapKind = (byInstance: Record<string, FrameworkVersionHistory>) =>
    Object.fromEntries(
      Object.entries(byInstance ?? {}).flatMap(([instanceId, history]) => {
        if (!isPlainObject(history) || !Array.isArray(history.versions)) return [];
        return [
          [
            ids.remap(instanceId, "framework"),
            {
              activeVersionId: ids.maybeRemap(history.activeVersionId, "planning-version"),
              versions: history.versions.map((version) => ({
                ...version,
                id: ids.remap(version.id, "planning-version"),
              })),
            },
          ],
        ];
      }),
    );
  return { opord: remapKind(versions.opord), scqa: remapKind(versions.scqa), swot: remapKind(versions.swot) };
}

// The snapshot as the target project will hold it. Tags the workspace already
// has by name keep the existing tag's id.
export function remapSnapshot(
  snapshot: ProjectExportSnapshot,
  ids: ImportIdRemapper,
  projectId: string,
  existingTags: ReadonlyMap<string, string>,
): ProjectExportSnapshot {
  const { planning, knowledge, artifacts, insights, progression } = snapshot;
  for (const tag of artifacts.taskRelations.tags) {
    const existing = existingTags.get(tag.name);
    if (existing) ids.setFixedMapping(tag.id, existing);
  }
  const actionItems = artifacts.actionItems.map((item) =>
    isPlainObject(item) && typeof item.id === "string" ? { ...item, id: ids.remap(item.id, "action-item") } : item,
  );
  const metadata: JsonObject = { ...snapshot.project.metadata, projectId };
  if (Array.isArray(snapshot.project.metadata.actionItems)) metadata.actionItems = actionItems;
  const profileId = progression.profile ? ids.remap(String(progression.profile.id ?? ""), "progression-profile") : null;
  return {
    ...snapshot,
    project: { ...snapshot.project, id: projectId, metadata },
    planning: {
      frameworks: planning.frameworks.map(({ instance, template, sections }) => ({
        template,
        instance: {
          ...instance,
          id: ids.remap(instance.id, "framework"),
          projectId,
          noteId: ids.maybeRemap(instance.noteId, "note"),
        },
        sections: (sections ?? []).map((section) => ({
          ...section,
          id: ids.remap(section.id, "framework-section"),
          instanceId: ids.remap(section.instanceId, "framework"),
        })),
      })),
      scqaEntries: planning.scqaEntries.map((entry) => ({
        ...entry,
        id: ids.remap(entry.id, "scqa"),
        projectId,
        frameworkInstanceId: ids.remap(entry.frameworkInstanceId, "framework"),
      })),
      versions: remapVersions(planning.versions, ids),
    },
    knowledge: {
      documents: knowledge.documents.map((document) => ({
        ...document,
        id: ids.remap(document.id, "document"),
        projectId,
        filePath: "",
      })),
      meetingNotes: knowledge.meetingNotes.map(({ session, transcript }) => ({
        session: { ...session, id: ids.remap(session.id, "meeting"), projectId },
        transcript: transcript ? { ...transcript, audioPath: undefined } : null,
      })),
      notes: knowledge.notes.map((note) => ({ ...note, id: ids.remap(note.id, "note"), projectId })),
    },
    chats: snapshot.chats.map((thread) => ({
      ...thread,
      id: ids.remap(thread.id, "assistant-thread"),
      projectContextProjectId: projectId,
      initialProjectContextProjectId: projectId,
      messages: thread.messages.map((message) => ({ ...message, id: ids.remap(message.id, "assistant-message") })),
    })),
    artifacts: {
      actionItems,
      taskRelations: {
        assignees: artifacts.taskRelations.assignees.map((assignee) => ({
          ...assignee,
          id: ids.remap(assignee.id, "task-assignee"),
          taskId: ids.remap(assignee.taskId, "task"),
        })),
        dependencies: artifacts.taskRelations.dependencies.map((dependency) => ({
          ...dependency,
          id: ids.remap(dependency.id, "task-dependency"),
          predecessorId: ids.remap(dependency.predecessorId, "task"),
          successorId: ids.remap(dependency.successorId, "task"),
        })),
        tags: artifacts.taskRelations.tags.map((tag) => ({ ...tag, id: ids.remap(tag.id, "tag") })),
        taskTags: artifacts.taskRelations.taskTags.map((pair) => ({
          tagId: ids.remap(pair.tagId, "tag"),
          taskId: ids.remap(pair.taskId, "task"),
        })),
      },
      tasks: artifacts.tasks.map((task) => ({
        ...task,
        id: ids.remap(task.id, "task"),
        projectId,
        parentId: ids.maybeRemap(task.parentId, "task"),
      })),
    },
    insights: {
      ...insights,
      progressNotes: Object.fromEntries(
        Object.entries(insights.progressNotes).map(([key, value]) => [ids.remap(key, "action-item"), value]),
      ),
    },
    progression: {
      profile: progression.profile
        ? { ...progression.profile, id: profileId, projectId, scope: "project", scopeId: projectId }
        : null,
      events: progression.events.map((event) => ({
        ...event,
        id:
          typeof event.id === "string" && event.id
            ? ids.remap(event.id, "progression-event")
            : createId("progression-event"),
        projectId,
        scope: "project",
        scopeId: projectId,
        entityId: ids.maybeRemap(typeof event.entityId === "string" ? event.entityId : null, "progression-entity"),
      })),
      cycles: progression.cycles.map((cycle) => ({
        ...cycle,
        id:
          typeof cycle.id === "string" && cycle.id
            ? ids.remap(cycle.id, "progression-cycle")
            : createId("progression-cycle"),
        projectId,
        profileScopeId: ids.maybeRemap(
          typeof cycle.profileScopeId === "string" ? cycle.profileScopeId : null,
          "progression-profile",
        ),
      })),
    },
  };
}
