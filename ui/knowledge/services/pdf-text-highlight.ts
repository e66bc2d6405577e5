// Marks the searched text on a rendered PDF page: inside each text span of the
// page's text layer, the occurrences of the whole query (any case), or, where
// the page holds none, of each of its words. Only the matched characters are
// wrapped, so the highlight sits on the words rather than the whole line.
// Marking again first restores every span's plain text.

const hitClass = "pdf-hit";

function occurrences(text: string, terms: readonly string[]): [number, number][] {
  const lower = text.toLowerCase();
  const found: [number, number][] = [];
  // Longest terms first, so a longer word wins over a word it contains.
  for (const term of [...terms].sort((a, b) => b.length - a.length)) {
    for (let at = lower.indexOf(term); at >= 0; at = lower.indexOf(term, at + term.length)) {
      const end = at + term.length;
      if (!found.some(([start, stop]) => at < stop && end > start)) found.push([at, end]);
    }
  }
  return found.sort((a, b) => a[0] - b[0]);
}

function wrap(span: HTMLElement, text: string, ranges: readonly [number, number][]): void {
  const document = span.ownerDocument;
  const parts: Node[] = [];
  let cursor = 0;
  for (const [start, end] of ranges) {
    if (start > cursor) parts.push(document.createTextNode(text.slice(cursor, start)));
    const mark = document.createElement("mark");
    mark.className = hitClass;
    mark.textContent = text.slice(start, end);
    parts.push(mark);
    cursor = end;
  }
  if (cursor < text.length) parts.push(document.createTextNode(text.slice(cursor)));
  span.dataset.plainText = text;
  span.replaceChildren(...parts);
}

export function highlightPdfText(layer: HTMLElement, query: string): number {
  for (const span of layer.querySelectorAll<HTMLElement>("span[data-plain-text]")) {
    span.textContent = span.dataset.plainText ?? "";
    delete span.dataset.plainText;
  }
  const needle = query.trim().toLowerCase();
  if (!needle) return 0;
  // The spans that hold text themselves; marked-content wrappers hold spans.
  const spans = [...layer.querySelectorAll<HTMLElement>("span")].filter(
    (span) => span.children.length === 0 && span.textContent,
  );
  const markAll = (terms: readonly string[]) => {
    let count = 0;
    for (const span of spans) {
      const text = span.textContent ?? "";
      const ranges = occurrences(text, terms);
      if (ranges.length === 0) continue;
      wrap(span, text, ranges);
      count += ranges.length;
    }
    return count;
  };
  return markAll([needle]) || markAll([...new Set(needle.split(/\s+/).filter(Boolean))]);
}
