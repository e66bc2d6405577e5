// The overview's export, portfolio and import runs: one at a time (the header's
// buttons are disabled while any runs), each reporting through the status line
// under the buttons and a toast. A cancelled folder choice clears the status and
// shows nothing.
import { useCallback, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { isAbortError } from "../../../ai";
import { errorMessageOf, showToast } from "../../../components";
import { queryKeyPrefixes, type Project } from "../../../data";
import { openProjectOverview, useShellNavigate } from "../../../routing";
import { exportProjectData } from "../services/package-export";
import { importProjectData, type ImportRequest } from "../services/package-import";
import { exportProjectPortfolio, type PortfolioOptions } from "../services/portfolio-export";

const refreshedAfterImport = [
  queryKeyPrefixes.projects, queryKeyPrefixes.notes, queryKeyPrefixes.documents, queryKeyPrefixes.tasks,
  queryKeyPrefixes.frameworkInstances, queryKeyPrefixes.frameworkInstance, queryKeyPrefixes.scqaEntries, queryKeyPrefixes.scqaEntry,
  queryKeyPrefixes.meetingNoteSessions, queryKeyPrefixes.meetingNoteTranscript, queryKeyPrefixes.newsFeed,
  queryKeyPrefixes.progressionProfile, queryKeyPrefixes.progressionEvents, queryKeyPrefixes.knowledgeSearch,
];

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
  const generatePortfolio = useCallback(async (options: PortfolioOptions): Promise<boolean> => {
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
  }, [project.id]);

  const importData = useCallback(async (request: ImportRequest): Promise<boolean> => {
    setRunning("import");
    setStatus("Importing project data...");
    try {
      const outcome = await importProjectData(request);
      await Promise.all(refreshedAfterImport.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
      const quoted = `"${outcome.projectName}"`;
      const warnings = outcome.warnings.join(" ");
      setStatus([`Imported ${quoted} successfully.`, warnings].filter(Boolean).join(" "));
      const body = request.mode === "replace" ? `Restored ${quoted} into this project.` : `Imported ${quoted} as a new project.`;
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
  }, [navigate, onRestored, queryClient]);

  return { running, status, exportData, generatePortfolio, importData };
}
