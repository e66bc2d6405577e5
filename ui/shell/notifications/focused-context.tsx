// The "Focused context" box under the cards: what the panel knows about the
// item the user last opened, once its project's rows have loaded.
import { useQuery } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { DocumentRepository, queryKeys, useProjectWorkspace } from "../../data";
import { useAppStore } from "../../stores";
import { focusedContextDetails } from "./focused-context-details";

const documentRepository = new DocumentRepository();

export function FocusedContext() {
  const context = useAppStore((state) => state.workspaceContext);
  const projectId = context.kind === "none" ? null : context.projectId;
  const workspace = useProjectWorkspace(projectId);
  const documents = useQuery({
    queryKey: queryKeys.documents(projectId ?? ""),
    queryFn: () => documentRepository.list(projectId ?? ""),
    enabled: Boolean(projectId) && context.kind === "document" && isDesktopShell(),
  });
  if (context.kind === "none") return null;
  const loading =
    (workspace.isPending && isDesktopShell()) ||
    (context.kind === "document" && documents.isPending && isDesktopShell());
  const details = loading
    ? null
    : focusedContextDetails({
        context,
        project: workspace.data?.project ?? null,
        tasks: workspace.data?.tasks ?? [],
        documents: documents.data ?? [],
      });
  return (
    <section aria-label="Focused context" className="rounded-lg border border-line bg-surface-muted/50 p-3">
      <h3 className="text-[0.6875rem] font-semibold tracking-wider text-fg-subtle uppercase">Focused context</h3>
      {details === null ? (
        <p className="mt-2 text-xs text-fg-muted">Loading context details...</p>
      ) : (
        <>
          <p className="mt-1.5 text-sm font-semibold text-fg">{details.title}</p>
          <p className="text-xs text-fg-subtle">{details.subtitle}</p>
          <p className="mt-1.5 text-xs leading-relaxed text-fg-muted">{details.description}</p>
          <dl className="mt-2 grid grid-cols-2 gap-1.5">
            {details.stats.map(([label, value]) => (
              <div key={label} className="rounded-md bg-surface px-2 py-1">
                <dt className="text-[0.625rem] text-fg-subtle uppercase">{label}</dt>
                <dd className="truncate text-xs font-medium text-fg">{value}</dd>
              </div>
            ))}
          </dl>
        </>
      )}
    </section>
  );
}
