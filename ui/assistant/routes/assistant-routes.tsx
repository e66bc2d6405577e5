// The assistant's addresses: "/assistant" for a new chat and
// "/assistant/<thread id>" for a saved one. The page loads when first shown.
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { Suspense, lazy } from "react";
import { RouteLoadingFallback } from "../../components";

const Page = lazy(async () => ({ default: (await import("../components/assistant-page")).AssistantPage }));

// "?message=<id>" opens a thread at one of its messages.
export function assistantThreadSearch(search: Record<string, unknown>): { message?: string } {
  return typeof search.message === "string" && search.message ? { message: search.message } : {};
}

function AssistantRoute({ threadId, focusMessageId }: { threadId: string | null; focusMessageId?: string }) {
  return (
    <Suspense fallback={<RouteLoadingFallback message="Loading assistant..." />}>
      <Page threadId={threadId} focusMessageId={focusMessageId} />
    </Suspense>
  );
}

export function createAssistantRoutes(parent: AnyRoute) {
  const fresh = createRoute({
    getParentRoute: () => parent,
    path: "/assistant",
    component: () => <AssistantRoute threadId={null} />,
  });
  const saved = createRoute({
    getParentRoute: () => parent,
    path: "/assistant/$threadId",
    validateSearch: assistantThreadSearch,
    component: () => (
      <AssistantRoute threadId={saved.useParams().threadId} focusMessageId={saved.useSearch().message} />
    ),
  });
  return [fresh, saved];
}
