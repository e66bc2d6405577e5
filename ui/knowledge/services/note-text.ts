// What a note's Markdown says about its place in the knowledge base: hash tags
// and double-bracket wiki links.
export function extractTags(content: string): string[] {
  const tags: string[] = [];
  for (const match of content.matchAll(/(^|\s)#([A-Za-z0-9_-]+)/g)) {
    const tag = match[2]!;
    if (!tags.includes(tag)) tags.push(tag);
  }
  return tags;
}

export function extractWikiLinks(content: string): string[] {
  const titles: string[] = [];
  for (const match of content.matchAll(/\[\[([^\]]+)\]\]/g)) {
    const title = match[1]!.trim();
    if (title) titles.push(title);
  }
  return titles;
}

export interface NoteTemplate {
  key: "scqa" | "opord" | "meeting";
  title: string;
  content: string;
}

const headings = (...names: string[]) => names.map((name) => `# ${name}\n\n`).join("");

export const noteTemplates: readonly NoteTemplate[] = [
  { key: "scqa", title: "SCQA Note", content: headings("Situation", "Complication", "Question", "Answer") },
  {
    key: "opord",
    title: "OPORD Note",
    content: headings("Situation", "Mission", "Execution", "Sustainment", "Command & Signal"),
  },
  { key: "meeting", title: "Meeting Notes", content: headings("Agenda", "Notes", "Decisions", "Action Items") },
];

// A note's name in lists and tabs: its title with ".md" unless it already ends
// in a Markdown suffix.
export { noteFileTitle as noteDisplayName } from "../../routing/editor-tab-location";
