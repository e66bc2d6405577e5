// The portfolio report as Markdown; its artifact table escapes what would
// break a row.
import type { PortfolioReport } from "./portfolio-report";

const cell = (text: string) => text.replace(/\|/g, "\\|").replace(/\r?\n/g, " ");

function artifactTable(report: PortfolioReport): string[] {
  if (report.artifactSummaries.length === 0) return ["No artifacts available."];
  return [
    "| Artifact | Type | Status | Priority | Owner | Due |",
    "| --- | --- | --- | --- | --- | --- |",
    ...report.artifactSummaries.map(
      (artifact) =>
        `| ${cell(artifact.title)} | ${artifact.type} | ${artifact.status} | ${artifact.priority} | ${cell(artifact.owner)} | ${artifact.dueDate ?? "None"} |`,
    ),
  ];
}

export function portfolioMarkdown(report: PortfolioReport): string {
  return [
    ...(report.brandingHeader ? [`# ${report.brandingHeader}`] : []),
    `# ${report.projectName}`,
    "",
    `Generated: ${report.generatedAt}`,
    "",
    "## Executive Summary",
    "",
    report.executiveSummary,
    "",
    "## Strategy",
    "",
    ...report.planningSections.flatMap((section) => [`### ${section.title}`, "", section.body, ""]),
    "## Artifact Visualizations",
    "",
    ...artifactTable(report),
    "",
    "## Insights Summary",
    "",
    ...report.insightsSummary.map((line) => `- ${line}`),
    "",
    "## Key Chat Takeaways",
    "",
    ...report.chatTakeaways.map((line) => `- ${line}`),
    "",
  ].join("\n");
}
