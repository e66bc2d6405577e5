// A text with every occurrence of the query marked; the query is matched
// literally, so "(" or "*" mark themselves.
import { splitHighlights } from "./search-snippet";

export function HighlightedText({ text, query }: { text: string; query: string }) {
  return (
    <>
      {splitHighlights(text, query).map((piece, index) =>
        piece.marked ? (
          <mark key={index} className="rounded-sm bg-amber-300/40 px-0.5 text-fg">
            {piece.text}
          </mark>
        ) : (
          <span key={index}>{piece.text}</span>
        ),
      )}
    </>
  );
}
