// Where a trailing list of follow-up questions begins in an answer: the explicit
// marker, or else a run of "|||"-separated questions after the answer.

const explicitMarker = /\|\|\|\s*followups\s*\|\|\|/i;
const separator = "|||";

function looksLikeQuestion(piece: string): boolean {
  const text = piece.trim();
  return text.length >= 6 && (text.length >= 22 || text.includes("?") || text.includes("\u061F"));
}

// The position of the list's start, or -1.
export function findFollowUpMarker(text: string): number {
  const marked = explicitMarker.exec(text);
  if (marked) return marked.index;
  const pieces = text
    .split(separator)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
  if (pieces.length < 4) return -1;
  const questions = pieces.slice(1, 4);
  return questions.every(looksLikeQuestion) ? text.indexOf(separator) : -1;
}
