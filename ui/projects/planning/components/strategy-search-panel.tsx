// Search results over the brief and the frameworks, with the terms marked in
// titles and snippets and, per framework, stepping through its matches.
import { useEffect, useState, type ReactNode } from "react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import { findOccurrences, resultSnippet, searchTerms, type StrategySearchResult } from "../services/strategy-search";

function Highlighted({ text, terms }: { text: string; terms: readonly string[] }) {
  const parts: ReactNode[] = [];
  let at = 0;
  for (const span of findOccurrences(text, terms)) {
    if (span.start > at) parts.push(text.slice(at, span.start));
    parts.push(
      <mark key={span.start} className="rounded bg-amber-300/60 px-0.5 text-fg">
        {text.slice(span.start, span.start + span.length)}
      </mark>,
    );
    at = span.start + span.length;
  }
  parts.push(text.slice(at));
  return <>{parts}</>;
}

export function StrategySearchPanel({
  results,
  query,
  onOpen,
}: {
  results: readonly StrategySearchResult[];
  query: string;
  onOpen: (result: StrategySearchResult) => void;
}) {
  const terms = searchTerms(query);
  const [current, setCurrent] = useState<Record<string, number>>({});
  useEffect(() => setCurrent({}), [query]);
  if (results.length === 0)
    return (
      <p className="rounded-lg border border-dashed border-line p-4 text-sm text-fg-muted">
        No matching strategy content yet.
      </p>
    );
  return (
    <section className="space-y-2" aria-label="Search results">
      <h2 className="text-sm font-semibold text-fg">Search results</h2>
      {results.map((result) => {
        const count = result.occurrences.length;
        const index = result.kind === "framework" ? Math.min(current[result.id] ?? 0, Math.max(0, count - 1)) : 0;
        const move = (step: number) => setCurrent({ ...current, [result.id]: (index + step + count) % count });
        const source = result.occurrences[index]?.sourceLabel ?? result.texts[0]?.sourceLabel ?? "";
        return (
          <article key={result.id} className="rounded-lg border border-line bg-surface p-3">
            <div className="flex items-center gap-2">
              <button
                type="button"
                className="flex-1 text-left text-sm font-semibold text-fg hover:underline"
                onClick={() => onOpen(result)}
              >
                <Highlighted text={result.title} terms={terms} />
              </button>
              <span className="rounded-full bg-surface-muted px-2 py-0.5 text-xs text-fg-muted">{source}</span>
              {result.kind === "framework" && (
                <span className="flex items-center gap-1 text-xs text-fg-muted">
                  <button
                    type="button"
                    aria-label="Previous match"
                    disabled={count <= 1}
                    onClick={() => move(-1)}
                    className="rounded p-0.5 disabled:opacity-40"
                  >
                    <ChevronLeft className="size-3.5" aria-hidden />
                  </button>
                  <span>{count === 0 ? "0/0" : `${index + 1}/${count}`}</span>
                  <button
                    type="button"
                    aria-label="Next match"
                    disabled={count <= 1}
                    onClick={() => move(1)}
                    className="rounded p-0.5 disabled:opacity-40"
                  >
                    <ChevronRight className="size-3.5" aria-hidden />
                  </button>
                </span>
              )}
            </div>
            <p className="mt-1 text-sm text-fg-muted">
              <Highlighted text={resultSnippet(result, index)} terms={terms} />
            </p>
          </article>
        );
      })}
    </section>
  );
}
