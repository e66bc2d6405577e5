// "Generate Portfolio": the report of one project in the chosen formats,
// written into a new export folder the user picks. Nothing is written before
// the summary exists; each file is written whole or not at all (the export
// command writes through a temporary name).
import { type AssistantChatService, assistantChatService } from "../../../ai";
import { reportAction, settingsService, type AssistantSettings } from "../../../data";
import type { ProjectExportFile } from "./export-folder";
import { portfolioFolderName, prettyJson } from "./package-names";
import { writeExportFolder, type ExportOutcome } from "./package-export";
import { buildProjectExportSnapshot } from "./package-snapshot";
import { portfolioMarkdown } from "./portfolio-markdown";
import { buildPortfolioReport, requestExecutiveSummary, type PortfolioReport } from "./portfolio-report";

export type PortfolioFormat = "pdf" | "docx" | "markdown" | "json";
export const portfolioFormats: readonly { id: PortfolioFormat; label: string }[] = [
  { id: "pdf", label: "PDF" },
  { id: "docx", label: "Word document" },
  { id: "markdown", label: "Markdown" },
  { id: "json", label: "JSON" },
];
export const noPortfolioFormat = "Choose at least one portfolio format.";

export interface PortfolioOptions {
  formats: readonly PortfolioFormat[];
  includeBrandingHeader: boolean;
  signal?: AbortSignal;
}

export interface PortfolioDependencies {
  chat?: AssistantChatService;
  settings?: () => Promise<AssistantSettings>;
}

export async function portfolioFile(format: PortfolioFormat, report: PortfolioReport): Promise<ProjectExportFile> {
  switch (format) {
    case "pdf": {
      const { portfolioPdfBase64 } = await import("./portfolio-pdf");
      return { path: "portfolio/report.pdf", content: await portfolioPdfBase64(report), encoding: "base64" };
    }
    case "docx": {
      const { portfolioDocxBase64 } = await import("./portfolio-docx");
      return { path: "portfolio/report.docx", content: await portfolioDocxBase64(report), encoding: "base64" };
    }
    case "markdown":
      return { path: "portfolio/report.md", content: portfolioMarkdown(report), encoding: "utf8" };
    case "json":
      return { path: "portfolio/report.json", content: prettyJson(report), encoding: "utf8" };
  }
}

export async function exportProjectPortfolio(
  projectId: string,
  options: PortfolioOptions,
  dependencies: PortfolioDependencies = {},
): Promise<ExportOutcome> {
  const formats = [...new Set(options.formats)];
  if (formats.length === 0) throw new Error(noPortfolioFormat);
  const snapshot = await buildProjectExportSnapshot(projectId);
  const settings = await (dependencies.settings ?? (() => settingsService.getAssistantSettings()))();
  const summary = await requestExecutiveSummary(
    snapshot,
    settings,
    options.signal,
    dependencies.chat ?? assistantChatService,
  );
  const report = buildPortfolioReport(snapshot, summary, options.includeBrandingHeader);
  const files: ProjectExportFile[] = [];
  for (const format of formats) files.push(await portfolioFile(format, report));
  const outcome = await writeExportFolder(portfolioFolderName(report.projectName, report.generatedAt), files);
  if (!outcome.cancelled)
    reportAction({
      action: "planning_exported",
      entityId: `project-portfolio:${projectId}`,
      occurredAt: report.generatedAt,
      metadata: {
        exportMode: "portfolio",
        normalizedContent: `portfolio|${report.projectName}|${formats.join(",")}|${report.generatedAt}`.toLowerCase(),
        title: report.projectName,
      },
    });
  return outcome;
}
