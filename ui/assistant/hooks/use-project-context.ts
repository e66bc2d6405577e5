// The attached project's data for a send, loaded while a project is attached
// and worked out for retrieval as it arrives; the planning index is refreshed whenever the frameworks or SCQA entries
// change (and its notes and documents with them), and a project that no
// longer exists is detached.
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import { isDesktopShell } from "../../bridge";
import { errorMessageOf } from "../../components";
import { loadProjectContext, projectContextMissing } from "../services/project-context-sources";
import { prepareProjectRetrieval } from "../services/context/context-engine";
import { syncProjectKnowledge, syncProjectPlanningIndex } from "../../workspace/knowledge-index-sync";

export function useProjectContext(
  projectId: string | null,
  versionChoices: Record<string, string>,
  onMissing: () => void,
) {
  const query = useQuery({
    queryKey: ["assistant", "project-context", projectId ?? "", versionChoices],
    queryFn: () => loadProjectContext(projectId ?? "", versionChoices),
    enabled: Boolean(projectId) && isDesktopShell(),
    staleTime: 5_000,
  });
  const data = query.data ?? null;
  useEffect(() => {
    if (!data) return;
    prepareProjectRetrieval(data);
    // One after the other: both write the same index tables.
    void (async () => {
      await syncProjectPlanningIndex(data.project.id, data.frameworks, data.scqaEntries).catch((error: unknown) =>
        console.warn("[assistant] could not refresh the planning index", error),
      );
      await syncProjectKnowledge(data.project.id, data.notes, data.documents).catch((error: unknown) =>
        console.warn("[assistant] could not refresh the knowledge index", error),
      );
    })();
  }, [data]);
  useEffect(() => {
    if (projectId && query.isSuccess && query.data === null) onMissing();
  }, [projectId, query.isSuccess, query.data, onMissing]);
  return {
    data: projectId ? data : null,
    loading: Boolean(projectId) && query.isPending,
    error: query.isError ? errorMessageOf(query.error, projectContextMissing) : null,
  };
}
