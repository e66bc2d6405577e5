// The assistant's addresses: "/assistant" for a new chat and
// "/assistant/<thread id>" for a saved one. The page loads when first shown.
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { Suspense, lazy, useEffect } from "react";
import { RouteLoadingFallback } from "../../components";
import { useAppStore } from "../../stores";

const Page = lazy(async () => ({ default: (await import("../components/assistant-page")).AssistantPage }));

function AssistantRoute({ threadId }: { threadId: string | null }) {
  useEffect(() => {
    useAppStore.getState().setActiveProjectId(null);
    useAppStore.getState().setActiveView("assistant");
  }, []);
  return (
    <Suspense fallback={<RouteLoadingFallback message="Loading assistant..." />}>
      <Page threadId={threadId} />
    </Suspense>
  );
}

export function createAssistantRoutes(parent: AnyRoute) {
  const fresh = createRoute({ getParentRoute: () => parent, path: "/assistant", component: () => <AssistantRoute threadId={null} /> });
  const saved = createRoute({
    getParentRoute: () => parent, path: "/assistant/$threadId",
    component: () => <AssistantRoute threadId={saved.useParams().threadId} />,
  });
  return [fresh, saved];
}
