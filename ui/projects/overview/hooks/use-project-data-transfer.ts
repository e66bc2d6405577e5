// The overview's export, portfolio and import runs: one at a time (the header's
// buttons are disabled while any runs), each reporting through the status line
// under the buttons and a toast. A cancelled folder choice clears the status and
// shows nothing.
import { useCallback, useState } from "react";
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { isAbortError } from "../../../ai";
import { errorMessageOf, showToast } from "../../../components";
import { queryKeyPrefixes, type Project } from "../../../data";
import { openProjectOverview, useShellNavigate } from "../../../routing";
import { exportProjectData } from "../services/package-export";
import { importProjectData, type ImportRequest } from "../services/package-import";
import { exportProjectPortfolio, type PortfolioOptions } from "../services/portfolio-export";

// A replace rewrites every read of the target project.
const refreshedAfterReplace = [
  queryKeyPrefixes.projects,
  queryKeyPrefixes.notes,
  queryKeyPrefixes.documents,
  queryKeyPrefixes.tasks,
  queryKeyPrefixes.frameworkInstances,
  queryKeyPrefixes.frameworkInstance,
  queryKeyPrefixes.scqaEntries,
  queryKeyPrefixes.scqaEntry,
  queryKeyPrefixes.meetingNoteSessions,
  queryKeyPrefixes.meetingNoteTranscript,
  queryKeyPrefixes.newsFeed,
  queryKeyPrefixes.progressionProfile,
  queryKeyPrefixes.progressionEvents,
  queryKeyPrefixes.knowledgeSearch,
  queryKeyPrefixes.frameworkTemplates,
];

// A new project changes no read of another project: the project list and the
// templates it may have added are refreshed, and task reads are marked stale
// (an imported tag takes over the colour of one of the same name), refetched
// when next shown. Nothing is awaited: the new project's page reads its own.
function refreshAfterImport(queryClient: QueryClient, mode: ImportRequest["mode"]): Promise<unknown> {
  if (mode === "replace")
    return Promise.all(refreshedAfterReplace.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
  void queryClient.invalidateQueries({ queryKey: queryKeyPrefixes.projects, exact: true });
  void queryClient.invalidateQueries({ queryKey: queryKeyPrefixes.frameworkTemplates });
  void queryClient.invalidateQueries({ queryKey: queryKeyPrefixes.tasks, refetchType: "none" });
  return Promise.resolve();
}

export type TransferKind = "export" | "portfolio" | "import";

export function useProjectDataTransfer(project: Project, onRestored: () => void) {
  const [running, setRunning] = useState<TransferKind | null>(null);
  const [status, setStatus] = useState("");
  const queryClient = useQueryClient();
  const navigate = useShellNavigate();

  const exportData = useCallback(async () => {
    setRunning("export");
    setStatus("Preparing export...");
    try {
      const outcome = await exportProjectData(project.id);
      if (outcome.cancelled) return setStatus("");
      const count = outcome.writtenFiles.length;
      setStatus(`Exported ${count} file(s) to ${outcome.destinationPath}.`);
      showToast("Project exported", `${count} file(s) saved to ${outcome.destinationPath}.`, "success");
    } catch (error) {
      const message = errorMessageOf(error, "Could not export project data.");
      setStatus(message);
      showToast("Export failed", message, "error");
    } finally {
      setRunning(null);
    }
  }, [project.id]);

  // Answers true when the dialog may close.
  const generatePortfolio = useCallback(
    async (options: PortfolioOptions): Promise<boolean> => {
      setRunning("portfolio");
      setStatus("Generating portfolio...");
      try {
        const outcome = await exportProjectPortfolio(project.id, options);
        if (outcome.cancelled) {
          setStatus("");
          return false;
        }
        const count = outcome.writtenFiles.length;
        setStatus(`Generated ${count} portfolio file(s) at ${outcome.destinationPath}.`);
        showToast("Portfolio generated", `${count} portfolio file(s) saved to ${outcome.destinationPath}.`, "success");
        return true;
      } catch (error) {
        if (isAbortError(error)) {
          setStatus("");
          return false;
        }
        const message = errorMessageOf(error, "Could not generate the portfolio.");
        setStatus(message);
        showToast("Portfolio export failed", message, "error");
        return false;
      } finally {
        setRunning(null);
      }
    },
    [project.id],
  );

  const importData = useCallback(
    async (request: ImportRequest): Promise<boolean> => {
      setRunning("import");
      setStatus("Importing project data...");
      try {
        const outcome = await importProjectData(request);
        await refreshAfterImport(queryClient, request.mode);
        const quoted = `"${outcome.projectName}"`;
        const warnings = outcome.warnings.join(" ");
        setStatus([`Imported ${quoted} successfully.`, warnings].filter(Boolean).join(" "));
        const body =
          request.mode === "replace" ? `Restored ${quoted} into this project.` : `Imported ${quoted} as a new project.`;
        showToast("Project imported", [body, warnings].filter(Boolean).join(" "), "success");
        if (request.mode === "new") openProjectOverview(navigate, outcome.projectId);
        else onRestored();
        return true;
      } catch (error) {
        const message = errorMessageOf(error, "Could not import project data.");
        setStatus(message);
        showToast("Import failed", message, "error");
        return false;
      } finally {
        setRunning(null);
      }
    },
    [navigate, onRestored, queryClient],
  );

  return { running, status, exportData, generatePortfolio, importData };
}
