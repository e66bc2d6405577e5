// Export of one artifact with its work items as a JSON or Markdown file, written
// through the export folder command into a new folder inside a folder the user
// picks. The files are built here; the native side only checks names and writes.
import { writeProjectExport } from "../api/project-export-commands";
import { boardColumnOfStatus, formatShortDate, taskStatusLabels, type Task } from "../../../data";
import { artifactTypeLabel } from "../../../workspace/work-items/artifacts";

export type ArtifactExportFormat = "json" | "markdown";

// The artifact fields an export reads; the stored record is written whole.
export interface ExportedArtifact {
  id: string;
  title: string;
  description: string;
  type: string;
  createdAt: string;
  metadata?: Record<string, unknown>;
}

export interface ProjectExportFile {
  path: string;
  content: string;
  encoding: "utf8" | "base64";
}

export interface ProjectExportResult {
  destinationPath: string;
  writtenFiles: string[];
}

// Letters and digits of any script kept (accents split off and dropped), with
// "_", "." and "-"; spaces become "-"; at most 80 characters.
export function artifactSlug(title: string): string {
  const slug = title
    .normalize("NFKD")
    .replace(/[^\p{L}\p{N}_.\- ]/gu, "")
    .trim()
    .replace(/ +/g, "-")
    .replace(/-+/g, "-")
    .slice(0, 80);
  return slug === "" ? "artifact" : slug;
}

export const exportTimestamp = (now: Date) => now.toISOString().replace(/[:.]/g, "-");

export function artifactExportFolderName(artifact: ExportedArtifact, format: ArtifactExportFormat, now: Date): string {
  return `${artifactSlug(artifact.title)}-${format}-export-${exportTimestamp(now)}`;
}

function markdownOf(artifact: ExportedArtifact, workItems: readonly Task[], exportedAt: string): string {
  const risks = artifact.type === "risk_register";
  const plural = risks ? "risks" : "tasks";
  const lines = [
    `# ${artifact.title}`,
    "",
    `- Type: ${artifactTypeLabel(artifact.type)}`,
    `- Exported: ${exportedAt}`,
    `- ${risks ? "Risks" : "Tasks"}: ${workItems.length}`,
    "",
    artifact.description.trim() || "No artifact description.",
    "",
    `## ${risks ? "Risks" : "Tasks"}`,
    "",
  ];
  if (workItems.length === 0) lines.push(`No ${plural} mapped to this artifact.`, "");
  for (const item of workItems) {
    const parent = boardColumnOfStatus(item.status) as keyof typeof taskStatusLabels;
    lines.push(
      `### ${item.title}`,
      "",
      `- Status: ${taskStatusLabels[parent] ?? parent}`,
      `- Priority: ${item.priority}`,
      `- Owner: ${item.owner.trim() || "Unassigned"}`,
      `- Start: ${formatShortDate(item.startDate)}`,
      `- Due: ${formatShortDate(item.dueDate)}`,
    );
    if (risks) {
      const likelihood = item.metadata.riskLikelihood;
      lines.push(
        `- Impact: ${item.impactScore ?? "Unscored"}`,
        `- Likelihood: ${typeof likelihood === "string" && likelihood.trim() ? likelihood : "Unscored"}`,
      );
    }
    lines.push("", item.description.trim() || "No description.", "");
  }
  return lines.join("\n");
}

export function artifactExportFile(
  artifact: ExportedArtifact,
  format: ArtifactExportFormat,
  workItems: readonly Task[],
  now: Date,
): ProjectExportFile {
  const slug = artifactSlug(artifact.title);
  const exportedAt = now.toISOString();
  if (format === "json") {
    const content = `${JSON.stringify({ artifact, exportedAt, workItems }, null, 2)}\n`;
    return { path: `${slug}.json`, content, encoding: "utf8" };
  }
  return { path: `${slug}.md`, content: markdownOf(artifact, workItems, exportedAt), encoding: "utf8" };
}

// Null when the user cancels the folder choice; a failed write rejects with its sentence.
export async function exportArtifact(
  artifact: ExportedArtifact,
  format: ArtifactExportFormat,
  workItems: readonly Task[],
  now = new Date(),
): Promise<ProjectExportResult | null> {
  const ordered = [...workItems].sort((a, b) => a.sortOrder - b.sortOrder);
  return writeProjectExport(artifactExportFolderName(artifact, format, now), [
    artifactExportFile(artifact, format, ordered, now),
  ]);
}

export const exportedMessage = (result: ProjectExportResult) =>
  `Exported ${result.writtenFiles.length} file(s) to ${result.destinationPath}.`;
