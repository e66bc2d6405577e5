// Slide previews of pptx and odp: the first twelve slides with text, each a
// title (its first text) and the rest as body lines.
import { attribute, decodeEntities, elements, odfParagraphs, openZip, readZipText, zipPaths } from "./office-xml";

export interface SlidePreview {
  title: string;
  body: string[];
}

const maxSlides = 12;
export const pptxSlidePattern = /^ppt\/slides\/slide\d+\.xml$/;

// The `a:t` elements written without attributes.
export function pptxTexts(xml: string): string[] {
  return [...xml.matchAll(/<a:t>([\s\S]*?)<\/a:t>/g)].map((match) => decodeEntities(match[1]!));
}

export async function extractPptxPreview(bytes: ArrayBuffer | Uint8Array): Promise<SlidePreview[]> {
  const zip = await openZip(bytes);
  const slides: SlidePreview[] = [];
  for (const part of zipPaths(zip, pptxSlidePattern).slice(0, maxSlides)) {
    const texts = pptxTexts((await readZipText(zip, part)) ?? "").map((text) => text.trim()).filter(Boolean);
    if (texts.length) slides.push({ title: texts[0]!, body: texts.slice(1) });
  }
  return slides;
}

export async function extractOdpPreview(bytes: ArrayBuffer | Uint8Array): Promise<SlidePreview[]> {
  const zip = await openZip(bytes);
  const content = await readZipText(zip, "content.xml");
  if (!content) return [];
  const pages = elements(content, "draw:page").filter((page) => attribute(page.attributes, "draw:name") !== null).slice(0, maxSlides);
  const slides: SlidePreview[] = [];
  pages.forEach((page, position) => {
    const texts = odfParagraphs(page.body);
    if (!texts.length) return;
    const name = decodeEntities(attribute(page.attributes, "draw:name") ?? "");
    slides.push({ title: texts[0] || name || `Slide ${position + 1}`, body: texts.slice(1) });
  });
  return slides;
}
