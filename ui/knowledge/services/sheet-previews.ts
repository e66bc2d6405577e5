// Sheet previews of xlsx, ods and csv: at most four sheets of sixteen rows (CSV:
// one sheet of 32 rows), trailing empty cells removed, blank rows and empty
// sheets dropped. They are the preview tables and the source of the kinds' text.
import {
  attribute, decodeEntities, elements, odfParagraphs, openZip, readZipText, zipPaths,
} from "./office-xml";

export interface SheetPreview {
  name: string;
  rows: string[][];
}

const maxSheets = 4;
const maxSheetRows = 16;
const maxCsvRows = 32;

function trimRow(cells: string[]): string[] {
  const row = [...cells];
  while (row.length && row[row.length - 1]!.trim() === "") row.pop();
  return row;
}

function keepRows(rows: string[][]): string[][] {
  return rows.map(trimRow).filter((row) => row.some((cell) => cell.trim() !== ""));
}

function columnIndex(reference: string): number | null {
  const letters = /^[A-Za-z]+/.exec(reference)?.[0];
  if (!letters) return null;
  let index = 0;
  for (const letter of letters.toUpperCase()) index = index * 26 + (letter.charCodeAt(0) - 64);
  return index - 1;
}

export async function extractXlsxPreview(bytes: ArrayBuffer | Uint8Array): Promise<SheetPreview[]> {
  const zip = await openZip(bytes);
  const workbook = (await readZipText(zip, "xl/workbook.xml")) ?? "";
  const names = elements(workbook, "sheet").map((sheet) => decodeEntities(attribute(sheet.attributes, "name") ?? ""));
  const sharedXml = (await readZipText(zip, "xl/sharedStrings.xml")) ?? "";
  const shared = elements(sharedXml, "si").map((si) => decodeEntities(elements(si.body, "t").map((t) => t.body).join("")));
  const parts = zipPaths(zip, /^xl\/worksheets\/sheet\d+\.xml$/i).slice(0, maxSheets);
  const sheets: SheetPreview[] = [];
  for (const [position, part] of parts.entries()) {
    const xml = (await readZipText(zip, part)) ?? "";
    const rows = elements(xml, "row").slice(0, maxSheetRows).map((row) => {
      const cells: string[] = [];
      for (const cell of elements(row.body, "c")) {
        if (!cell.body) continue;
        const column = columnIndex(attribute(cell.attributes, "r") ?? "") ?? cells.length;
        const type = attribute(cell.attributes, "t");
        let value: string;
        if (type === "inlineStr") value = decodeEntities(elements(cell.body, "t")[0]?.body ?? "");
        else {
          const raw = decodeEntities(elements(cell.body, "v")[0]?.body ?? "");
          value = type === "s" ? (shared[Number(raw)] ?? "") : raw;
        }
        while (cells.length < column) cells.push("");
        cells[column] = value;
      }
      return cells;
    });
    const kept = keepRows(rows);
    if (kept.length) sheets.push({ name: names[position] || `Sheet ${position + 1}`, rows: kept });
  }
  return sheets;
}

export async function extractOdsPreview(bytes: ArrayBuffer | Uint8Array): Promise<SheetPreview[]> {
  const zip = await openZip(bytes);
  const content = await readZipText(zip, "content.xml");
  if (!content) return [];
  const sheets: SheetPreview[] = [];
  for (const [position, table] of elements(content, "table:table").slice(0, maxSheets).entries()) {
    const rows = elements(table.body, "table:table-row").slice(0, maxSheetRows).map((row) => {
      const cells: string[] = [];
      for (const match of row.body.matchAll(
        /<table:(table-cell|covered-table-cell)(\s[^>]*?)?(?:\/>|>([\s\S]*?)<\/table:\1>)/g,
      )) {
        const text = odfParagraphs(match[3] ?? "").join(" ");
        const repeat = Math.max(1, Number(attribute(match[2] ?? "", "table:number-columns-repeated") ?? 1) || 1);
        // Repeats pad a row to the sheet's width; only as many as can matter are kept.
        for (let i = 0; i < Math.min(repeat, 1024); i += 1) cells.push(text);
      }
      return cells;
    });
    const kept = keepRows(rows);
    const name = decodeEntities(attribute(table.attributes, "table:name") ?? "");
    if (kept.length) sheets.push({ name: name || `Sheet ${position + 1}`, rows: kept });
  }
  return sheets;
}

export function parseCsvRows(text: string): string[][] {
  const source = text.replace(/\r\n?/g, "\n");
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;
  for (let i = 0; i < source.length; i += 1) {
    const char = source[i]!;
    if (char === '"') {
      if (quoted && source[i + 1] === '"') {
        cell += '"';
        i += 1;
      } else quoted = !quoted;
    } else if (char === "," && !quoted) {
      row.push(cell);
      cell = "";
    } else if (char === "\n" && !quoted) {
      row.push(cell);
      rows.push(row);
      row = [];
      cell = "";
    } else cell += char;
  }
  row.push(cell);
  if (row.some((value) => value !== "")) rows.push(row);
  return rows;
}

export async function extractCsvPreview(bytes: ArrayBuffer | Uint8Array): Promise<SheetPreview[]> {
  const rows = keepRows(parseCsvRows(new TextDecoder("utf-8").decode(bytes))).slice(0, maxCsvRows);
  return rows.length ? [{ name: "CSV", rows }] : [];
}

export function sheetPreviewText(sheets: readonly SheetPreview[]): string {
  const lines: string[] = [];
  for (const sheet of sheets) {
    lines.push(sheet.name);
    for (const row of sheet.rows) lines.push(row.filter((cell) => cell.trim() !== "").join(" | "));
  }
  return lines.join("\n").replace(/\s+/g, " ").trim();
}
