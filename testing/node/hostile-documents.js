// Office files an attacker would upload, built in the test so no binary
// fixture is kept: a few kilobytes of unclosed tags in the part each reader
// parses, a Word file of a huge number of tiny paragraphs, and a spreadsheet
// whose zip headers declare a part far smaller than it inflates to; and a plain
// Word file to compare with. Each answers { name, bytes } with the bytes in a
// Buffer.
import { crc32, deflateRawSync } from "node:zlib";

// A zip archive written by hand, so that a part's declared size can lie.
// Entries: { name, data, declaredSize? }; every part is deflated.
export function zipArchive(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const { name, data, declaredSize } of entries) {
    const raw = Buffer.isBuffer(data) ? data : Buffer.from(data);
    const packed = deflateRawSync(raw);
    const nameBytes = Buffer.from(name);
    const size = declaredSize ?? raw.length;
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(8, 8);
    local.writeUInt32LE(crc32(raw), 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(size, 22);
    local.writeUInt16LE(nameBytes.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(8, 10);
    central.writeUInt32LE(crc32(raw), 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(size, 24);
    central.writeUInt16LE(nameBytes.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, nameBytes, packed);
    centrals.push(central, nameBytes);
    offset += local.length + nameBytes.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const odf = (body) =>
  `<?xml version="1.0"?><office:document-content xmlns:office="o" xmlns:text="t" xmlns:table="b" xmlns:draw="d"><office:body>${body}`;

const wordParts = (documentXml) => [
  {
    name: "[Content_Types].xml",
    data: '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
  },
  {
    name: "_rels/.rels",
    data: '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
  },
  { name: "word/document.xml", data: documentXml },
];

const wordDocument = (body) =>
  `<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>${body}`;

// 120,000 unclosed tags where each reader looks.
export function unclosedTagsDocument(kind, count = 120_000) {
  const parts = {
    xlsx: [
      { name: "xl/workbook.xml", data: '<workbook><sheets><sheet name="S"/></sheets></workbook>' },
      { name: "xl/worksheets/sheet1.xml", data: `<worksheet><sheetData>${"<row><c>".repeat(count)}` },
    ],
    pptx: [{ name: "ppt/slides/slide1.xml", data: `<p:sld><p:cSld>${"<a:t>".repeat(count)}` }],
    odt: [{ name: "content.xml", data: odf(`<office:text>${"<text:p>".repeat(count)}`) }],
    ods: [{ name: "content.xml", data: odf(`<office:spreadsheet><table:table>${"<table:table-cell>".repeat(count)}`) }],
    odp: [
      { name: "content.xml", data: odf(`<office:presentation><draw:page draw:name="p">${"<text:p>".repeat(count)}`) },
    ],
    docx: wordParts(wordDocument("<w:p><w:r><w:t>".repeat(count))),
  }[kind];
  return { name: `unclosed.${kind}`, bytes: zipArchive(parts) };
}

// A plain Word file of the given paragraphs, the harmless counterpart.
export function plainDocx(paragraphs, name = "plain.docx") {
  const body = `${paragraphs.map((text) => `<w:p><w:r><w:t>${text}</w:t></w:r></w:p>`).join("")}</w:body></w:document>`;
  return { name, bytes: zipArchive(wordParts(wordDocument(body))) };
}

export function manyParagraphsDocx(count = 400_000) {
  const body = `${"<w:p><w:r><w:t>x</w:t></w:r></w:p>".repeat(count)}</w:body></w:document>`;
  return { name: "paragraphs.docx", bytes: zipArchive(wordParts(wordDocument(body))) };
}

// A sheet part of `actualBytes` that its headers declare as 100 bytes.
export function lyingSizeXlsx(actualBytes = 512 * 1024 * 1024) {
  const sheet = Buffer.alloc(actualBytes, 0x20);
  Buffer.from("<worksheet><sheetData>").copy(sheet, 0);
  return {
    name: "lying.xlsx",
    bytes: zipArchive([
      { name: "xl/workbook.xml", data: '<workbook><sheets><sheet name="S"/></sheets></workbook>' },
      { name: "xl/worksheets/sheet1.xml", data: sheet, declaredSize: 100 },
    ]),
  };
}
