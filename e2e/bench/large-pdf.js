// A PDF of a given size for benchmarks: pages of plain text (Helvetica), each
// with a photo-like image of incompressible bytes, as a scanned report would
// carry. Written by hand so its size is exact and its build takes no time.
import { randomBytes } from "node:crypto";

const escapeText = (text) => text.replace(/[\\()]/g, (char) => `\\${char}`);

// `lines(page)` gives the text lines of a page (counted from 1).
export function largePdf({ pages, totalBytes, lines }) {
  const imageBytes = Math.max(3, Math.floor((totalBytes - pages * 2600) / pages / 3) * 3);
  const side = Math.max(1, Math.floor(Math.sqrt(imageBytes / 3)));
  const objects = [];
  const add = (body) => {
    objects.push(body);
    return objects.length;
  };
  const catalog = add(null);
  const pagesObject = add(null);
  const font = add(Buffer.from("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
  const kids = [];
  for (let page = 1; page <= pages; page += 1) {
    const pixels = randomBytes(side * side * 3);
    const image = add(
      Buffer.concat([
        Buffer.from(
          `<< /Type /XObject /Subtype /Image /Width ${side} /Height ${side} /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length ${pixels.length} >>\nstream\n`,
        ),
        pixels,
        Buffer.from("\nendstream"),
      ]),
    );
    const text = lines(page)
      .map((line, index) => `BT /F1 11 Tf 56 ${780 - index * 14} Td (${escapeText(line)}) Tj ET`)
      .join("\n");
    const content = `${text}\nq 200 0 0 200 340 40 cm /Im1 Do Q`;
    const stream = add(
      Buffer.from(`<< /Length ${Buffer.byteLength(content, "latin1")} >>\nstream\n${content}\nendstream`, "latin1"),
    );
    kids.push(
      add(
        Buffer.from(
          `<< /Type /Page /Parent ${pagesObject} 0 R /MediaBox [0 0 595 842] /Contents ${stream} 0 R ` +
            `/Resources << /Font << /F1 ${font} 0 R >> /XObject << /Im1 ${image} 0 R >> >> >>`,
        ),
      ),
    );
  }
  objects[catalog - 1] = Buffer.from(`<< /Type /Catalog /Pages ${pagesObject} 0 R >>`);
  objects[pagesObject - 1] = Buffer.from(
    `<< /Type /Pages /Count ${pages} /Kids [${kids.map((id) => `${id} 0 R`).join(" ")}] >>`,
  );

  const parts = [Buffer.from("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", "latin1")];
  let offset = parts[0].length;
  const offsets = [];
  objects.forEach((body, index) => {
    offsets.push(offset);
    const wrapped = Buffer.concat([Buffer.from(`${index + 1} 0 obj\n`), body, Buffer.from("\nendobj\n")]);
    parts.push(wrapped);
    offset += wrapped.length;
  });
  const xref = [
    `xref\n0 ${objects.length + 1}\n`,
    "0000000000 65535 f \n",
    ...offsets.map((at) => `${String(at).padStart(10, "0")} 00000 n \n`),
  ].join("");
  parts.push(
    Buffer.from(
      `${xref}trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${offset}\n%%EOF\n`,
    ),
  );
  return Buffer.concat(parts);
}
