// A project's artifacts for the actions pages: the list read from the project
// metadata and the writes that store it back (create, update, delete,
// reorder), each reporting its progression action once stored. A failed write
// shows the project update's error toast and leaves the stored list.
import { useMemo } from "react";
import { nowIso, reportAction, useProject, useUpdateProject, type JsonObject, type Project } from "../../../data";
import {
  createActionItem,
  readActionItems,
  replaceActionItem,
  storedActionItems,
  type ActionItem,
} from "../../../workspace/work-items/artifacts";

const content = (artifact: ActionItem) => `${artifact.type.toLowerCase()}|${artifact.title.toLowerCase()}`;

export function useProjectArtifacts(projectId: string) {
  const project = useProject(projectId);
  const update = useUpdateProject();
  // Read once per stored change: each artifact keeps its identity between
  // renders, so a board or chart derives its items from it only when it changes.
  const artifacts = useMemo(() => readActionItems(project.data?.metadata), [project.data?.metadata]);

  const store = async (items: ActionItem[]): Promise<Project> => {
    const current = project.data;
    if (!current) throw new Error("Project details are not available yet.");
    // Only the list goes back (other keys are kept by the update), with the
    // stored entries this release could not read kept as they were.
    return update.mutateAsync({
      projectId,
      input: { metadata: { actionItems: storedActionItems(current.metadata.actionItems, items) as JsonObject[] } },
    });
  };
  const report = (action: string, entityId: string, metadata: Record<string, unknown>) =>
    reportAction({ action, entityId, projectId, occurredAt: nowIso(), metadata });

  return {
    project,
    artifacts,
    pending: update.isPending,
    async create(type: string, title: string): Promise<ActionItem> {
      const artifact = createActionItem(type, title);
      await store([...artifacts, artifact]);
      report("artifact_created", artifact.id, {
        artifactType: artifact.type,
        normalizedContent: content(artifact),
        title: artifact.title,
      });
      return artifact;
    },
    async update(artifact: ActionItem): Promise<void> {
      await store(replaceActionItem(artifacts, artifact));
      report("artifact_updated", artifact.id, {
        artifactType: artifact.type,
        normalizedContent: content(artifact),
        title: artifact.title,
      });
    },
    async configureView(
      artifact: ActionItem,
      kind: "visible-fields" | "field-order",
      ids: readonly string[],
    ): Promise<void> {
      await store(replaceActionItem(artifacts, artifact));
      report("artifact_view_configured", artifact.id, {
        artifactType: artifact.type,
        normalizedContent: `${artifact.id}|${kind}|${ids.join(",")}`,
        title: artifact.title,
      });
    },
    async remove(artifactId: string): Promise<void> {
      await store(artifacts.filter((artifact) => artifact.id !== artifactId));
    },
    async reorder(from: number, to: number): Promise<void> {
      if (update.isPending || from === to) return;
      const next = [...artifacts];
      const [moved] = next.splice(from, 1);
      if (!moved) return;
      next.splice(to, 0, moved);
      await store(next);
      report("artifact_reordered", moved.id, {
        normalizedContent: `${moved.id}|${from}|${to}`,
        title: "Artifact reordered",
      });
    },
  };
}
