// The search page: a plain text query over the project list and the
// assistant chats, updated on every keystroke. The query lives while the page
// is shown; the field has focus when it opens.
import { useMemo, useState } from "react";
import { Card, TextInput, readProjectAppearance, ProjectIcon } from "../../components";
import { useProjects, type Project } from "../../data";
import { useAssistantThreads } from "../../assistant/hooks/use-assistant-threads";
import { openProjectOverview, useShellNavigate } from "../../routing";
import { HighlightedText } from "./highlighted-text";
import { searchWorkspace, type SearchResult } from "./search-results";

const noProjects: Project[] = [];

function ResultBadge({ result }: { result: SearchResult }) {
  if (result.project) {
    const appearance = readProjectAppearance(result.project.metadata);
    return <ProjectIcon icon={appearance.icon} color={appearance.color} effect={appearance.effect} size="sm" />;
  }
  return (
    <span className="inline-flex size-9 shrink-0 items-center justify-center rounded-lg border border-line bg-surface-muted text-xs font-semibold text-accent">
      AI
    </span>
  );
}

export function SearchPage() {
  const navigate = useShellNavigate();
  const projects = useProjects().data ?? noProjects;
  const threads = useAssistantThreads();
  const [query, setQuery] = useState("");
  const results = useMemo(() => searchWorkspace(projects, threads, query), [projects, threads, query]);
  const trimmed = query.trim();

  const open = (result: SearchResult) => {
    if (result.projectId) return openProjectOverview(navigate, result.projectId);
    navigate(result.to, trimmed && result.focusMessageId ? { message: result.focusMessageId } : undefined);
  };

  return (
    <div className="mx-auto flex max-w-4xl flex-col gap-6 pt-6">
      <header className="space-y-1">
        <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Search</p>
        <h1 className="text-2xl font-semibold text-fg">Find projects and chats</h1>
        <p className="text-sm text-fg-muted">
          Search across project summaries and AI chat threads, then jump straight into the result you need.
        </p>
      </header>
      <TextInput
        autoFocus
        type="search"
        aria-label="Search projects and chats"
        placeholder="Search projects and chats"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      <Card className="space-y-3">
        <div className="flex items-center justify-between">
          <h2 className="text-sm font-semibold text-fg">Results</h2>
          <span className="text-xs text-fg-muted">{`${results.length} ${results.length === 1 ? "match" : "matches"}`}</span>
        </div>
        {results.length === 0 ? (
          <p className="text-sm text-fg-muted">
            No results yet. Try a different keyword from a project name, description, or chat topic.
          </p>
        ) : (
          <ul className="space-y-1">
            {results.map((result) => (
              <li key={result.id}>
                <a
                  href={result.to}
                  className="flex items-start gap-3 rounded-lg px-3 py-2 hover:bg-surface-muted"
                  onClick={(event) => {
                    event.preventDefault();
                    open(result);
                  }}
                >
                  <ResultBadge result={result} />
                  <span className="min-w-0 flex-1">
                    <span className="flex items-center gap-2">
                      <span className="truncate text-sm font-medium text-fg">{result.title || "Untitled chat"}</span>
                      <span className="rounded-full border border-line px-2 text-[11px] text-fg-muted">
                        {result.kind === "project" ? "Project" : "Chat"}
                      </span>
                    </span>
                    <span className="block text-sm text-fg-muted">
                      <HighlightedText text={result.description} query={query} />
                    </span>
                  </span>
                </a>
              </li>
            ))}
          </ul>
        )}
      </Card>
    </div>
  );
}
