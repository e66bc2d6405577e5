// The "Search results" panel of the knowledge page: each result with an
// occurrence snippet and a counter that steps through the occurrences of the
// query's words in the item. Counters start again when the query or the
// project changes (the panel is keyed by both).
import { useMemo, useState } from "react";
import { ChevronLeft, ChevronRight } from "lucide-react";
import type { KnowledgeSearchResult } from "../services/knowledge-vector-index";
import type { KnowledgeItem } from "../services/knowledge-items";
import {
  findOccurrences,
  markedParts,
  occurrenceTexts,
  queryTerms,
  snippetAround,
} from "../services/search-occurrences";

function Marked({ text, terms }: { text: string; terms: readonly string[] }) {
  return (
    <>
      {markedParts(text, terms).map((part, index) =>
        part.marked ? (
          <mark key={index} className="rounded bg-amber-200 text-black">
            {part.text}
          </mark>
        ) : (
          <span key={index}>{part.text}</span>
        ),
      )}
    </>
  );
}

function SearchResultEntry({
  hit,
  item,
  terms,
  onOpen,
}: {
  hit: KnowledgeSearchResult;
  item: KnowledgeItem | undefined;
  terms: readonly string[];
  onOpen: () => void;
}) {
  const texts = useMemo(() => (item && item.itemType !== "meeting_notes" ? occurrenceTexts(item) : []), [item]);
  const occurrences = useMemo(() => findOccurrences(texts, terms), [texts, terms]);
  const [current, setCurrent] = useState(0);
  const occurrence = occurrences[Math.min(current, occurrences.length - 1)];
  const snippet = occurrence ? snippetAround(texts[occurrence.text] ?? "", occurrence) : hit.snippet;
  const step = (by: number) => setCurrent((at) => (at + by + occurrences.length) % occurrences.length);
  const few = occurrences.length < 2;
  return (
    <li className="rounded-md hover:bg-surface-muted">
      <div className="flex items-start gap-1 p-1">
        <button type="button" className="min-w-0 flex-1 text-left" onClick={onOpen}>
          <span className="block truncate text-sm font-medium">{hit.title}</span>
          <span className="block text-xs text-fg-muted">
            {hit.sourceLabel}
            {hit.anchor.page ? ` · page ${hit.anchor.page}` : ""}
          </span>
          <span className="block break-words text-xs" data-testid="occurrence-snippet">
            <Marked text={snippet} terms={terms} />
          </span>
        </button>
        <div className="flex shrink-0 items-center gap-0.5 text-xs text-fg-muted">
          <button
            type="button"
            aria-label="Previous match"
            disabled={few}
            className="rounded p-0.5 enabled:hover:bg-surface disabled:opacity-40"
            onClick={() => step(-1)}
          >
            <ChevronLeft size={14} />
          </button>
          <span aria-label="Match counter" className="min-w-[2.5rem] text-center tabular-nums">
            {occurrences.length ? `${Math.min(current, occurrences.length - 1) + 1}/${occurrences.length}` : "0/0"}
          </span>
          <button
            type="button"
            aria-label="Next match"
            disabled={few}
            className="rounded p-0.5 enabled:hover:bg-surface disabled:opacity-40"
            onClick={() => step(1)}
          >
            <ChevronRight size={14} />
          </button>
        </div>
      </div>
    </li>
  );
}

export function SearchResults({
  results,
  pending,
  items,
  query,
  onOpen,
}: {
  results: readonly KnowledgeSearchResult[] | undefined;
  pending: boolean;
  items: readonly KnowledgeItem[];
  query: string;
  onOpen: (hit: KnowledgeSearchResult) => void;
}) {
  const terms = useMemo(() => queryTerms(query), [query]);
  const byKey = useMemo(() => new Map(items.map((item) => [item.key, item])), [items]);
  return (
    <section aria-label="Search results" className="rounded-md border border-line p-2">
      <p className="mb-1 text-xs font-medium">Search results{results ? ` (${results.length})` : ""}</p>
      {pending ? (
        <p className="text-xs text-fg-muted">Searching...</p>
      ) : results?.length ? (
        <ul className="flex max-h-72 flex-col gap-1 overflow-auto">
          {results.map((hit) => {
            const key = `${hit.sourceType}:${hit.id}`;
            return (
              <SearchResultEntry key={key} hit={hit} item={byKey.get(key)} terms={terms} onOpen={() => onOpen(hit)} />
            );
          })}
        </ul>
      ) : (
        <p className="text-xs text-fg-muted">No matching files in this knowledge base yet.</p>
      )}
    </section>
  );
}
