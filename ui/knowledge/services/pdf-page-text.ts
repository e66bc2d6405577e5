// A page's text as the knowledge base keeps it: pdf.js's text items, the empty
// ones left out, joined by single spaces.
export function pageTextOf(items: readonly unknown[]): string {
  const texts: string[] = [];
  for (const item of items) {
    const text =
      item !== null && typeof item === "object" && "str" in item && typeof item.str === "string" ? item.str : "";
    if (text) texts.push(text);
  }
  return texts.join(" ").replace(/\s+/g, " ").trim();
}
