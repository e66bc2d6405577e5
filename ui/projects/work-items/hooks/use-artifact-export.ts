// Exporting one artifact from its page: the folder choice and the write go
// through the export folder command; a written export is recorded and
// announced with where it went, a failure is announced with its sentence, and
// a cancelled folder choice does nothing.
import { useCallback, useState } from "react";
import { nowIso, reportAction, type Task } from "../../../data";
import { errorMessageOf, showToast } from "../../../components";
import {
  exportArtifact,
  exportedMessage,
  type ArtifactExportFormat,
  type ExportedArtifact,
} from "../services/artifact-export";

export function useArtifactExport() {
  const [pending, setPending] = useState(false);
  const run = useCallback(
    async (artifact: ExportedArtifact, format: ArtifactExportFormat, workItems: readonly Task[]) => {
      setPending(true);
      try {
        const result = await exportArtifact(artifact, format, workItems);
        if (!result) return;
        reportAction({
          action: "artifact_exported",
          entityId: artifact.id,
          occurredAt: nowIso(),
          metadata: {
            artifactType: artifact.type,
            format,
            normalizedContent: `${artifact.id}|${format}`.toLowerCase(),
            title: artifact.title,
          },
        });
        showToast("Artifact exported", exportedMessage(result), "success");
      } catch (error) {
        showToast("Could not export artifact", errorMessageOf(error), "error");
      } finally {
        setPending(false);
      }
    },
    [],
  );
  return { exportArtifact: run, pending };
}
