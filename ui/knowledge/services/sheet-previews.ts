// Sheet previews of xlsx, ods and csv: at most four sheets of sixteen rows (CSV:
// one sheet of 32 rows), trailing empty cells removed, blank rows and empty
// sheets dropped. They are the preview tables and the source of the kinds' text.
import { openZip, readXml, readZipText, StopReading, zipPaths } from "./office-xml";
import { OdfParagraphCollector } from "./odf-text";

export interface SheetPreview {
  name: string;
  rows: string[][];
}

const maxSheets = 4;
const maxSheetRows = 16;
const maxCsvRows = 32;
// The widest sheet the office programs write (column XFD); a reference or a
// repeat beyond it would only pad a row with emptiness.
const maxRowCells = 16384;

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

// The `name` attributes of the `sheet` elements of a workbook.
function xlsxSheetNames(xml: string): string[] {
  const names: string[] = [];
  readXml(xml, { open: (name, attributes) => name === "sheet" && names.push(attributes.name ?? "") });
  return names;
}

// Each `si` element of the shared strings: the joined texts of its `t` elements.
function xlsxSharedStrings(xml: string): string[] {
  const strings: string[] = [];
  let current: string | null = null;
  let inText = false;
  readXml(xml, {
    open(name) {
      if (name === "si") current = "";
      else if (name === "t" && current !== null) inText = true;
    },
    close(name) {
      if (name === "t") inText = false;
      else if (name === "si" && current !== null) {
        strings.push(current);
        current = null;
      }
    },
    text(text) {
      if (inText && current !== null) current += text;
    },
  });
  return strings;
}

interface XlsxCell {
  reference: string;
  type: string | undefined;
  value: string | null; // the first `v` (or, inline, `t`) element's text
  hasContent: boolean;
}

// The first sixteen `row` elements of a sheet part; the rest is not read.
function xlsxRows(xml: string, shared: readonly string[]): string[][] {
  const rows: string[][] = [];
  let row: string[] | null = null;
  let cell: XlsxCell | null = null;
  let valueElement: string | null = null;
  let collecting = false;
  const endCell = (done: XlsxCell) => {
    if (!row || !done.hasContent) return;
    const raw = done.value ?? "";
    const value = done.type === "inlineStr" ? raw : done.type === "s" ? (shared[Number(raw)] ?? "") : raw;
    const column = columnIndex(done.reference) ?? row.length;
    if (column >= maxRowCells) return;
    while (row.length < column) row.push("");
    row[column] = value;
  };
  readXml(xml, {
    open(name, attributes) {
      if (name === "row") row = [];
      else if (name === "c" && row) {
        cell = { reference: attributes.r ?? "", type: attributes.t, value: null, hasContent: false };
        valueElement = cell.type === "inlineStr" ? "t" : "v";
      } else if (cell) {
        cell.hasContent = true;
        if (name === valueElement && cell.value === null) {
          cell.value = "";
          collecting = true;
        }
      }
    },
    close(name) {
      if (name === valueElement) collecting = false;
      if (name === "c" && cell) {
        endCell(cell);
        cell = null;
      } else if (name === "row" && row) {
        rows.push(row);
        row = null;
        if (rows.length === maxSheetRows) throw new StopReading();
      }
    },
    text(text) {
      if (!cell) return;
      cell.hasContent = true;
      if (collecting) cell.value += text;
    },
  });
  return rows;
}

export async function extractXlsxPreview(bytes: ArrayBuffer | Uint8Array): Promise<SheetPreview[]> {
  const zip = await openZip(bytes);
  const workbook = await readZipText(zip, "xl/workbook.xml");
  const names = workbook ? xlsxSheetNames(workbook) : [];
  const sharedXml = await readZipText(zip, "xl/sharedStrings.xml");
  const shared = sharedXml ? xlsxSharedStrings(sharedXml) : [];
  const parts = zipPaths(zip, /^xl\/worksheets\/sheet\d+\.xml$/i).slice(0, maxSheets);
  const sheets: SheetPreview[] = [];
  for (const [position, part] of parts.entries()) {
    const xml = await readZipText(zip, part);
    const kept = keepRows(xml ? xlsxRows(xml, shared) : []);
    if (kept.length) sheets.push({ name: names[position] || `Sheet ${position + 1}`, rows: kept });
  }
  return sheets;
}

// Repeats pad a row to the sheet's width; only as many as can matter are kept.
const maxRepeatedCells = 1024;

// The first four `table:table` elements, each with its first sixteen rows.
function odsTables(xml: string): { name: string; rows: string[][] }[] {
  const tables: { name: string; rows: string[][] }[] = [];
  let table: { name: string; rows: string[][] } | null = null;
  let row: string[] | null = null;
  let cell: { texts: string[]; repeat: number } | null = null;
  const paragraphs = new OdfParagraphCollector((text) => cell?.texts.push(text));
  readXml(xml, {
    open(name, attributes) {
      if (cell) return paragraphs.open(name, attributes);
      if (name === "table:table" && !table) table = { name: attributes["table:name"] ?? "", rows: [] };
      else if (name === "table:table-row" && table && !row) row = [];
      else if ((name === "table:table-cell" || name === "table:covered-table-cell") && row) {
        const repeat = Math.max(1, Number(attributes["table:number-columns-repeated"] ?? 1) || 1);
        cell = { texts: [], repeat };
      }
    },
    close(name) {
      if (cell && (name === "table:table-cell" || name === "table:covered-table-cell")) {
        const text = cell.texts.join(" ");
        for (let i = 0; i < Math.min(cell.repeat, maxRepeatedCells) && row && row.length < maxRowCells; i += 1)
          row.push(text);
        cell = null;
      } else if (cell) paragraphs.close();
      else if (name === "table:table-row" && row && table) {
        if (table.rows.length < maxSheetRows) table.rows.push(row);
        row = null;
      } else if (name === "table:table" && table) {
        tables.push(table);
        table = null;
        if (tables.length === maxSheets) throw new StopReading();
      }
    },
    text(text) {
      if (cell) paragraphs.text(text);
    },
  });
  return tables;
}

export async function extractOdsPreview(bytes: ArrayBuffer | Uint8Array): Promise<SheetPreview[]> {
  const zip = await openZip(bytes);
  const content = await readZipText(zip, "content.xml");
  if (!content) return [];
  const sheets: SheetPreview[] = [];
  for (const [position, table] of odsTables(content).entries()) {
    const kept = keepRows(table.rows);
    if (kept.length) sheets.push({ name: table.name || `Sheet ${position + 1}`, rows: kept });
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
