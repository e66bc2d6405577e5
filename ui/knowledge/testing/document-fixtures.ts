// Documents of each kind generated in the test, so no binary fixture is kept
// in the repository.
import { Document as DocxDocument, ExternalHyperlink, Packer, Paragraph, TextRun } from "docx";
import { jsPDF } from "jspdf";
import JSZip from "jszip";

export async function pdfFile(pages: string[], name = "report.pdf"): Promise<File> {
  const pdf = new jsPDF();
  pages.forEach((text, index) => {
    if (index > 0) pdf.addPage();
    if (text) pdf.text(text, 10, 20);
  });
  return new File([pdf.output("arraybuffer")], name, { type: "application/pdf" });
}

export async function docxFile(
  paragraphs: string[],
  link?: { text: string; url: string },
  name = "brief.docx",
): Promise<File> {
  const children = paragraphs.map((text) => new Paragraph({ children: [new TextRun(text)] }));
  if (link)
    children.push(
      new Paragraph({ children: [new ExternalHyperlink({ link: link.url, children: [new TextRun(link.text)] })] }),
    );
  const document = new DocxDocument({ sections: [{ children }] });
  const bytes = await Packer.toArrayBuffer(document);
  return new File([bytes], name, { type: "application/vnd.openxmlformats-officedocument.wordprocessingml.document" });
}

export async function zipFile(name: string, parts: Record<string, string>): Promise<File> {
  const zip = new JSZip();
  for (const [path, text] of Object.entries(parts)) zip.file(path, text);
  return new File([await zip.generateAsync({ type: "arraybuffer" })], name);
}

export function textFile(name: string, text: string): File {
  return new File([text], name);
}

const odfContent = (body: string) =>
  `<?xml version="1.0"?><office:document-content xmlns:office="o" xmlns:text="t" xmlns:table="b" xmlns:draw="d"><office:body>${body}</office:body></office:document-content>`;

export const odtFile = (body: string, name = "notes.odt") =>
  zipFile(name, { "content.xml": odfContent(`<office:text>${body}</office:text>`) });
export const odsFile = (body: string, name = "sheet.ods") =>
  zipFile(name, { "content.xml": odfContent(`<office:spreadsheet>${body}</office:spreadsheet>`) });
export const odpFile = (body: string, name = "deck.odp") =>
  zipFile(name, { "content.xml": odfContent(`<office:presentation>${body}</office:presentation>`) });

export function xlsxFile(
  sheets: { name: string; rows: string }[],
  shared: string[] = [],
  name = "book.xlsx",
): Promise<File> {
  const parts: Record<string, string> = {
    "xl/workbook.xml": `<workbook><sheets>${sheets.map((sheet, i) => `<sheet name="${sheet.name}" sheetId="${i + 1}"/>`).join("")}</sheets></workbook>`,
    "xl/sharedStrings.xml": `<sst>${shared.map((text) => `<si><t>${text}</t></si>`).join("")}</sst>`,
  };
  sheets.forEach((sheet, i) => {
    parts[`xl/worksheets/sheet${i + 1}.xml`] = `<worksheet><sheetData>${sheet.rows}</sheetData></worksheet>`;
  });
  return zipFile(name, parts);
}

export function pptxFile(slides: string[][], name = "deck.pptx"): Promise<File> {
  const parts: Record<string, string> = {};
  slides.forEach((texts, i) => {
    parts[`ppt/slides/slide${i + 1}.xml`] =
      `<p:sld><p:cSld>${texts.map((text) => `<a:p><a:r><a:t>${text}</a:t></a:r></a:p>`).join("")}</p:cSld></p:sld>`;
  });
  return zipFile(name, parts);
}
