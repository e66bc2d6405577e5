// Slide previews of pptx and odp: the first twelve slides with text, each a
// title (its first text) and the rest as body lines.
import { openZip, readXml, readZipText, StopReading, zipPaths } from "./office-xml";
import { OdfParagraphCollector } from "./odf-text";

export interface SlidePreview {
  title: string;
  body: string[];
}

const maxSlides = 12;
export const pptxSlidePattern = /^ppt\/slides\/slide\d+\.xml$/;

// The texts of the `a:t` elements written without attributes.
export function pptxTexts(xml: string): string[] {
  const texts: string[] = [];
  let current: string | null = null;
  readXml(xml, {
    open(name, attributes) {
      if (name === "a:t" && current === null && Object.keys(attributes).length === 0) current = "";
    },
    close(name) {
      if (name !== "a:t" || current === null) return;
      texts.push(current);
      current = null;
    },
    text(text) {
      if (current !== null) current += text;
    },
  });
  return texts;
}

export async function extractPptxPreview(bytes: ArrayBuffer | Uint8Array): Promise<SlidePreview[]> {
  const zip = await openZip(bytes);
  const slides: SlidePreview[] = [];
  for (const part of zipPaths(zip, pptxSlidePattern).slice(0, maxSlides)) {
    const xml = await readZipText(zip, part);
    const texts = (xml ? pptxTexts(xml) : []).map((text) => text.trim()).filter(Boolean);
    if (texts.length) slides.push({ title: texts[0]!, body: texts.slice(1) });
  }
  return slides;
}

// The first twelve `draw:page` elements that carry a `draw:name`, with their
// paragraph texts.
function odpPages(xml: string): { name: string; texts: string[] }[] {
  const pages: { name: string; texts: string[] }[] = [];
  let page: { name: string; texts: string[] } | null = null;
  let depth = 0;
  const paragraphs = new OdfParagraphCollector((text) => page?.texts.push(text));
  readXml(xml, {
    open(name, attributes) {
      if (page) depth += 1;
      else if (name === "draw:page" && attributes["draw:name"] !== undefined) {
        page = { name: attributes["draw:name"], texts: [] };
        depth = 1;
        return;
      }
      if (page) paragraphs.open(name, attributes);
    },
    close() {
      if (!page) return;
      depth -= 1;
      if (depth > 0) return paragraphs.close();
      pages.push(page);
      page = null;
      if (pages.length === maxSlides) throw new StopReading();
    },
    text(text) {
      if (page) paragraphs.text(text);
    },
  });
  return pages;
}

export async function extractOdpPreview(bytes: ArrayBuffer | Uint8Array): Promise<SlidePreview[]> {
  const zip = await openZip(bytes);
  const content = await readZipText(zip, "content.xml");
  if (!content) return [];
  const slides: SlidePreview[] = [];
  odpPages(content).forEach((page, position) => {
    if (!page.texts.length) return;
    slides.push({ title: page.texts[0] || page.name || `Slide ${position + 1}`, body: page.texts.slice(1) });
  });
  return slides;
}
