// Finding a query in a PDF's page texts: the whitespace-normalised query's
// case-insensitive occurrences in each normalised page text, page by page.
export interface PdfMatch {
  page: number;
  index: number;
}

const normalize = (text: string) => text.replace(/\s+/g, " ").trim().toLowerCase();

export function findPdfMatches(pageTexts: readonly string[], query: string): PdfMatch[] {
  const needle = normalize(query);
  if (!needle) return [];
  const matches: PdfMatch[] = [];
  pageTexts.forEach((text, position) => {
    const haystack = normalize(text);
    for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length))
      matches.push({ page: position + 1, index: at });
  });
  return matches;
}

export const zoomChoices = [50, 75, 100, 125, 150, 200];

export function zoomStep(current: number | "auto", direction: 1 | -1): number {
  if (current === "auto") return 100;
  return Math.min(400, Math.max(25, current + direction * 10));
}
