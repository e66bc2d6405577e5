// Text helpers shared by extraction, chunking, search and snippets: one way of
// normalising whitespace and one reading of PDF page markers ("[page N] " at the
// start of each page's text), so that every caller finds the same pages.
export function normalizeWhitespace(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

export function pageMarker(page: number): string {
  return `[page ${page}] `;
}

const markerPattern = /\[page (\d+)\]\s*/gi;

// Every marker and the spaces after it removed.
export function stripPageMarkers(text: string): string {
  return text.replace(markerPattern, "");
}

// The page of the last marker that starts before `position`, if any.
export function pageAt(text: string, position: number = text.length): number | undefined {
  let page: number | undefined;
  for (const match of text.matchAll(markerPattern)) {
    if ((match.index ?? 0) >= position) break;
    page = Number(match[1]);
  }
  return page;
}

// Page texts by marker: text before the first marker belongs to page 1; pages
// without a marker stay empty; the list is padded to `pageCount`.
export function splitPagesByMarker(text: string, pageCount: number): string[] {
  const pages: string[] = Array.from({ length: Math.max(pageCount, 0) }, () => "");
  const matches = [...text.matchAll(markerPattern)];
  const put = (page: number, value: string) => {
    while (pages.length < page) pages.push("");
    pages[page - 1] = pages[page - 1] ? `${pages[page - 1]} ${value}` : value;
  };
  const head = text.slice(0, matches[0]?.index ?? text.length).trim();
  if (head) put(1, head);
  matches.forEach((match, index) => {
    const start = (match.index ?? 0) + match[0].length;
    const end = matches[index + 1]?.index ?? text.length;
    const page = Number(match[1]);
    if (page >= 1) put(page, text.slice(start, end).trim());
  });
  return pages;
}
