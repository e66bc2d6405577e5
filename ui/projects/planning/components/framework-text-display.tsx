// How the previews show a field's text: a bulleted list when it is one, else
// paragraphs; and the snake-case keys the outlines print.
const marker = /^\s*(?:[-*•]|\d+[.)])\s*/;

export function listItems(text: string): string[] {
  return text
    .split("\n")
    .map((line) => line.replace(marker, "").trim())
    .filter(Boolean);
}

export function isListText(text: string): boolean {
  const lines = text.split("\n");
  return lines.some((line) => /^\s*(?:[-*•]|\d+[.)])\s/.test(line)) && listItems(text).length > 1;
}

export function PreviewText({ text }: { text: string }) {
  if (isListText(text)) {
    return (
      <ul className="list-disc space-y-1 pl-5 text-sm text-fg">
        {listItems(text).map((item, index) => (
          <li key={index}>{item}</li>
        ))}
      </ul>
    );
  }
  return (
    <div className="space-y-2 text-sm text-fg">
      {text
        .split(/\n\s*\n/)
        .filter((paragraph) => paragraph.trim())
        .map((paragraph, index) => (
          <p key={index} className="whitespace-pre-line">
            {paragraph.trim()}
          </p>
        ))}
    </div>
  );
}

// "currentState" → "current_state", "Risks & Mitigation" → "risks_and_mitigation".
export function snakeKey(text: string): string {
  return text
    .replace(/&/g, " and ")
    .replace(/([a-z0-9])([A-Z])/g, "$1_$2")
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "_")
    .replace(/^_+|_+$/g, "");
}

// The outline's lines of one value: list items as "- " lines, else its lines.
export function outlineLines(text: string): string[] {
  return isListText(text) ? listItems(text).map((item) => `- ${item}`) : text.split("\n");
}
