// The portfolio report as a PDF, laid out with jsPDF on Letter pages in points.
// jsPDF's built-in fonts cover only the Windows-1252 letters, so Cyrillic, Greek
// or CJK names would print as garbage: the report embeds DejaVu Sans (regular
// and bold, from Debian's fonts-dejavu-core, inlined at build time) and, for a
// report that holds Chinese, Japanese or Korean text, Droid Sans Fallback for
// those characters. jsPDF has no font fallback of its own, so text is cut into
// runs by face, wrapped here and drawn run by run. This module is loaded only
// when a PDF is made, so the fonts never weigh on the first frame.
import { jsPDF } from "jspdf";
import regularFont from "@debian-fonts/DejaVuSans.ttf?inline";
import boldFont from "@debian-fonts/DejaVuSans-Bold.ttf?inline";
import type { PortfolioReport } from "./portfolio-report";

const margin = 54;
const latin = "DejaVuSans";
const cjk = "DroidSansFallback";
const cjkCharacter =
  /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\u3000-\u303f\uff00-\uffef]/u;

type Style = "normal" | "bold";
interface Piece {
  text: string;
  face: string;
  width: number;
}

const base64Of = (dataUrl: string) => dataUrl.slice(dataUrl.indexOf(",") + 1);

async function embedFonts(pdf: jsPDF, withCjk: boolean): Promise<void> {
  pdf.addFileToVFS("DejaVuSans.ttf", base64Of(regularFont));
  pdf.addFont("DejaVuSans.ttf", latin, "normal");
  pdf.addFileToVFS("DejaVuSans-Bold.ttf", base64Of(boldFont));
  pdf.addFont("DejaVuSans-Bold.ttf", latin, "bold");
  if (!withCjk) return;
  const { cjkFontBase64 } = await import("./portfolio-cjk-font");
  pdf.addFileToVFS("DroidSansFallback.ttf", cjkFontBase64);
  pdf.addFont("DroidSansFallback.ttf", cjk, "normal");
  pdf.addFont("DroidSansFallback.ttf", cjk, "bold");
}

class PdfWriter {
  private y = margin;
  private readonly width: number;
  private readonly bottom: number;

  constructor(private readonly pdf: jsPDF) {
    this.width = pdf.internal.pageSize.getWidth() - margin * 2;
    this.bottom = pdf.internal.pageSize.getHeight() - margin;
  }

  text(content: string, size = 10, style: Style = "normal"): void {
    const lines = this.wrap(content, size, style);
    const lineHeight = size * 1.35;
    if (this.y + lines.length * lineHeight + 6 > this.bottom) this.newPage();
    lines.forEach((line, index) => this.draw(line, this.y + index * lineHeight, size, style));
    this.y += lines.length * lineHeight + 8;
  }

  heading(content: string, size = 16): void {
    if (this.y + size * 1.8 > this.bottom) this.newPage();
    this.draw(this.pieces(content.replace(/\s+/g, " "), size, "bold"), this.y, size, "bold");
    this.y += size * 1.45;
  }

  private measure(text: string, face: string, size: number, style: Style): number {
    this.pdf.setFont(face, style);
    this.pdf.setFontSize(size);
    return this.pdf.getTextWidth(text);
  }

  // Words with their trailing spaces, and each CJK character alone, so a line
  // may break after any of them.
  private pieces(line: string, size: number, style: Style): Piece[] {
    const tokens: string[] = [];
    let word = "";
    for (const char of line) {
      if (cjkCharacter.test(char)) {
        if (word) tokens.push(word);
        tokens.push(char);
        word = "";
      } else if (/\s/.test(char)) {
        word += char;
      } else {
        if (/\s$/.test(word)) {
          tokens.push(word);
          word = "";
        }
        word += char;
      }
    }
    if (word) tokens.push(word);
    return tokens.map((text) => {
      const face = cjkCharacter.test(text) ? cjk : latin;
      return { text, face, width: this.measure(text, face, size, style) };
    });
  }

  // A word's trailing spaces may hang past the right margin.
  private wrap(content: string, size: number, style: Style): Piece[][] {
    const lines: Piece[][] = [];
    for (const paragraph of content.split(/\r?\n/)) {
      let line: Piece[] = [];
      let used = 0;
      for (const piece of this.pieces(paragraph, size, style)) {
        const inked =
          piece.width - this.measure(piece.text.slice(piece.text.trimEnd().length), piece.face, size, style);
        if (line.length > 0 && used + inked > this.width) {
          lines.push(line);
          line = [];
          used = 0;
        }
        line.push(piece);
        used += piece.width;
      }
      lines.push(line);
    }
    return lines;
  }

  private draw(line: readonly Piece[], y: number, size: number, style: Style): void {
    let x = margin;
    for (const piece of line) {
      this.pdf.setFont(piece.face, style);
      this.pdf.setFontSize(size);
      this.pdf.text(piece.text, x, y, { baseline: "top" });
      x += piece.width;
    }
  }

  private newPage(): void {
    this.pdf.addPage();
    this.y = margin;
  }
}

const reportTexts = (report: PortfolioReport) => [
  report.brandingHeader ?? "",
  report.projectName,
  report.executiveSummary,
  ...report.planningSections.flatMap((section) => [section.title, section.body]),
  ...report.artifactSummaries.flatMap((artifact) => [artifact.title, artifact.owner, artifact.summary]),
  ...report.insightsSummary,
  ...report.chatTakeaways,
];

// Answers the file's bytes as standard base64.
export async function portfolioPdfBase64(report: PortfolioReport): Promise<string> {
  const pdf = new jsPDF({ unit: "pt", format: "letter" });
  await embedFonts(
    pdf,
    reportTexts(report).some((text) => cjkCharacter.test(text)),
  );
  const out = new PdfWriter(pdf);
  if (report.brandingHeader) out.text(report.brandingHeader, 10, "bold");
  out.heading(report.projectName, 22);
  out.text(`Generated: ${report.generatedAt}`, 9);
  out.heading("Executive Summary");
  out.text(report.executiveSummary, 11);
  out.heading("Strategy");
  for (const section of report.planningSections) {
    out.heading(section.title, 13);
    out.text(section.body, 10);
  }
  out.heading("Artifact Visualizations");
  if (report.artifactSummaries.length === 0) out.text("No artifacts available.", 10);
  for (const artifact of report.artifactSummaries)
    out.text(
      `${artifact.title} (${artifact.type}) - ${artifact.status}, ${artifact.priority}, owner ${artifact.owner}, due ${artifact.dueDate ?? "None"}. ${artifact.summary}`,
      10,
    );
  out.heading("Insights Summary");
  for (const line of report.insightsSummary) out.text(`- ${line}`, 10);
  out.heading("Key Chat Takeaways");
  for (const line of report.chatTakeaways) out.text(`- ${line}`, 10);
  const dataUri = pdf.output("datauristring");
  return dataUri.slice(dataUri.indexOf(",") + 1);
}
