import { describe, expect, it } from "vitest";
import {
  docxFile,
  odpFile,
  odsFile,
  odtFile,
  pdfFile,
  pptxFile,
  textFile,
  xlsxFile,
  zipFile,
} from "../testing/document-fixtures";
import {
  extractCsvPreview,
  extractIWorkPreview,
  extractOdpPreview,
  extractPptxPreview,
  extractTextFromFile,
  extractXlsxPreview,
  getDocumentKind,
  renderMarkdownPreview,
  renderOdtPreview,
  summarizeDocumentText,
  unsupportedFileTypeMessage,
} from "./document-extraction";

const bytesOf = async (file: File) => new Uint8Array(await file.arrayBuffer());

describe("getDocumentKind", () => {
  it.each([
    ["Report.PDF", "pdf"],
    ["notes.markdown", "md"],
    ["photo.jpeg", "jpg"],
    ["deck.sxi", "odp"],
    ["data.sxc", "ods"],
    ["old.doc", "doc"],
    ["plan.docx", "docx"],
    ["a.numbers", "numbers"],
  ])("%s is %s", (name, kind) => {
    expect(getDocumentKind({ name })).toBe(kind);
  });

  it("refuses other names", async () => {
    expect(() => getDocumentKind({ name: "archive.zip" })).toThrow(unsupportedFileTypeMessage);
    await expect(extractTextFromFile(textFile("archive.zip", "x"))).rejects.toThrow(unsupportedFileTypeMessage);
  });
});

describe("extractTextFromFile", () => {
  it("reads the text of each kind", async () => {
    const cases: [File, string][] = [
      [textFile("a.txt", "  one\n\n two  "), "one two"],
      [textFile("a.md", "# Title\n\nBody *text*"), "# Title Body *text*"],
      [textFile("a.csv", '"Doe, Jane","says ""hi"""\nx,,\n'), 'CSV Doe, Jane | says "hi" x'],
      [await docxFile(["First paragraph.", "Second one."]), "First paragraph. Second one."],
      [
        await odtFile(
          '<text:h text:outline-level="1">Head</text:h><text:p>Line<text:line-break/>two &amp; more</text:p>',
        ),
        "Head Line two & more",
      ],
      [await odpFile('<draw:page draw:name="p1"><text:p>Slide one</text:p></draw:page>'), "Slide one"],
      [
        await odsFile(
          '<table:table table:name="S"><table:table-row><table:table-cell><text:p>a</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2"><text:p>b</text:p></table:table-cell></table:table-row></table:table>',
        ),
        "S a | b | b",
      ],
      [await pptxFile([["Title 1"], ["Title 2", "Body &amp; more"]]), "Title 1 Title 2 Body & more"],
      [
        await xlsxFile([{ name: "Plan", rows: '<row r="2"><c r="B2" t="s"><v>0</v></c></row>' }], ["Budget"]),
        "Plan Budget",
      ],
      [textFile("photo.png", "binary"), ""],
      [await zipFile("a.key", { "Data/x.bin": "x" }), ""],
    ];
    for (const [file, text] of cases) expect(await extractTextFromFile(file), file.name).toBe(text);
  });

  it("reads PDF pages with markers, skipping empty pages and stopping at the page limit", async () => {
    const file = await pdfFile(["Alpha page", "", "Gamma page"]);
    expect(await extractTextFromFile(file, { includePdfPageMarkers: true })).toBe(
      "[page 1] Alpha page\n[page 3] Gamma page",
    );
    expect(await extractTextFromFile(file)).toBe("Alpha page Gamma page");
    expect(await extractTextFromFile(file, { includePdfPageMarkers: true, maxPdfPages: 1 })).toBe(
      "[page 1] Alpha page",
    );
  });

  it("keeps 80 distinct strings of a legacy binary", async () => {
    const strings = Array.from({ length: 200 }, (_, i) => `String number ${i}`);
    const bytes = new TextEncoder().encode(strings.join("\u0000\u0001"));
    const text = await extractTextFromFile(new File([bytes], "old.doc"));
    expect(text.split("\n")).toEqual(strings.slice(0, 80));
  });
});

describe("previews", () => {
  it("reads sheets, slides and CSV rows", async () => {
    const six = Array.from({ length: 6 }, (_, i) => ({
      name: `S${i}`,
      rows: `<row><c t="inlineStr"><is><t>v${i}</t></is></c></row>`,
    }));
    const sheets = await extractXlsxPreview(await bytesOf(await xlsxFile(six)));
    expect(sheets.map((sheet) => sheet.name)).toEqual(["S0", "S1", "S2", "S3"]);
    const b2 = await extractXlsxPreview(
      await bytesOf(await xlsxFile([{ name: "", rows: '<row><c r="B2"><v>7</v></c></row>' }])),
    );
    expect(b2).toEqual([{ name: "Sheet 1", rows: [["", "7"]] }]);
    expect(await extractCsvPreview(new TextEncoder().encode('"a,b",c\r\n\r\n,\n'))).toEqual([
      { name: "CSV", rows: [["a,b", "c"]] },
    ]);
    expect(await extractPptxPreview(await bytesOf(await pptxFile([["T", "x", " "], []])))).toEqual([
      { title: "T", body: ["x"] },
    ]);
    expect(
      await extractOdpPreview(
        await bytesOf(await odpFile('<draw:page draw:name="n"><text:p>Only</text:p><text:p>More</text:p></draw:page>')),
      ),
    ).toEqual([{ title: "Only", body: ["More"] }]);
  });

  it("picks the best iWork preview file, or none", async () => {
    const pkg = await zipFile("a.pages", {
      "QuickLook/Thumbnail.jpg": "t",
      "preview.pdf": "%PDF",
      "Data/image.png": "i",
    });
    const preview = await extractIWorkPreview(await bytesOf(pkg));
    expect(preview).toMatchObject({ kind: "pdf" });
    expect(preview!.blob.type).toBe("application/pdf");
    expect(
      await extractIWorkPreview(await bytesOf(await zipFile("a.numbers", { "Index/Document.iwa": "x" }))),
    ).toBeNull();
  });

  it("renders headings and paragraphs of OpenDocument text and Markdown with its structure", async () => {
    const html = await renderOdtPreview(
      await bytesOf(
        await odtFile(
          '<text:h text:outline-level="9">H</text:h><text:p>a<text:line-break/>b</text:p><text:p> </text:p>',
        ),
      ),
    );
    expect(html).toBe("<h6>H</h6><p>a<br />b</p>");
    expect(renderMarkdownPreview("# T\nline\nnext")).toContain("<h1>T</h1>");
    expect(renderMarkdownPreview("")).toContain("<em>Nothing to preview yet.</em>");
  });
});

describe("summarizeDocumentText", () => {
  it("keeps three sentences, or the first 420 characters", () => {
    expect(summarizeDocumentText("One. Two! Three? Four.")).toBe("One. Two! Three?");
    expect(summarizeDocumentText("x".repeat(2000))).toBe("x".repeat(420));
    expect(summarizeDocumentText("   ")).toBe("");
  });
});
