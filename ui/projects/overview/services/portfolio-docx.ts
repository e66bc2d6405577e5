// The portfolio report as a Word document, built with the docx library: one
// section of paragraphs, long texts split into one paragraph per block.
import { Document, HeadingLevel, Packer, Paragraph, TextRun } from "docx";
import type { PortfolioReport } from "./portfolio-report";

export function textBlocks(text: string): string[] {
  const blocks = text
    .split(/(?:\r?\n){2,}/)
    .map((block) => block.trim())
    .filter((block) => block !== "");
  return blocks.length > 0 ? blocks : ["No content available."];
}

const paragraphs = (text: string) => textBlocks(text).map((block) => new Paragraph({ text: block }));
const heading = (text: string, level: (typeof HeadingLevel)[keyof typeof HeadingLevel]) =>
  new Paragraph({ text, heading: level });
const bullets = (lines: readonly string[]) => lines.map((line) => new Paragraph({ text: line, bullet: { level: 0 } }));

// Answers the file's bytes as standard base64.
export async function portfolioDocxBase64(report: PortfolioReport): Promise<string> {
  const artifacts =
    report.artifactSummaries.length === 0
      ? [new Paragraph({ text: "No artifacts available." })]
      : report.artifactSummaries.flatMap((artifact) => [
          heading(artifact.title, HeadingLevel.HEADING_2),
          new Paragraph({
            text: `${artifact.type} | ${artifact.status} | ${artifact.priority} | Owner: ${artifact.owner} | Due: ${artifact.dueDate ?? "None"}`,
          }),
          ...paragraphs(artifact.summary),
        ]);
  const document = new Document({
    sections: [
      {
        children: [
          ...(report.brandingHeader
            ? [new Paragraph({ children: [new TextRun({ text: report.brandingHeader, bold: true })] })]
            : []),
          heading(report.projectName, HeadingLevel.TITLE),
          new Paragraph({ text: `Generated: ${report.generatedAt}` }),
          heading("Executive Summary", HeadingLevel.HEADING_1),
          ...paragraphs(report.executiveSummary),
          heading("Strategy", HeadingLevel.HEADING_1),
          ...report.planningSections.flatMap((section) => [
            heading(section.title, HeadingLevel.HEADING_2),
            ...paragraphs(section.body),
          ]),
          heading("Artifact Visualizations", HeadingLevel.HEADING_1),
          ...artifacts,
          heading("Insights Summary", HeadingLevel.HEADING_1),
          ...bullets(report.insightsSummary),
          heading("Key Chat Takeaways", HeadingLevel.HEADING_1),
          ...bullets(report.chatTakeaways),
        ],
      },
    ],
  });
  return Packer.toBase64String(document);
}
