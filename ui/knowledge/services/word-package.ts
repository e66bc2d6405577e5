// The check a Word file passes before mammoth reads it. mammoth builds a full
// document tree of every part it reads, at thousands of bytes per element, and
// its XML parser slows down with the square of a part full of unclosed tags.
// So every XML part is first inflated under the archive bounds and read by the
// streaming parser, which refuses damaged XML at once, and a package whose
// parts hold more elements than a very long document does is refused.
import { openZip, readXml, readZipText } from "./office-xml";

// A 500-page report holds about a hundred thousand elements.
export const maxWordElements = 250_000;
export const wordFileTooLargeMessage = "This Word file holds more than can be read.";

export async function checkWordPackage(bytes: ArrayBuffer | Uint8Array): Promise<void> {
  const zip = await openZip(bytes);
  let elements = 0;
  for (const entry of Object.values(zip.files)) {
    if (entry.dir || !/\.(xml|rels)$/i.test(entry.name)) continue;
    const xml = await readZipText(zip, entry.name);
    if (!xml) continue;
    readXml(xml, {
      open() {
        elements += 1;
        if (elements > maxWordElements) throw new Error(wordFileTooLargeMessage);
      },
    });
  }
}
