// The assistant's addresses: "/assistant" for a new chat and
// "/assistant/<thread id>" for a saved one. The page loads when first shown,
// with the project sources the shell hands in.
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { Suspense, lazy, useEffect, useState } from "react";
import { RouteLoadingFallback } from "../../components";
import { useAppStore } from "../../stores";
import type { AssistantProjectSources } from "../services/project-context-sources";

const Page = lazy(async () => ({ default: (await import("../components/assistant-page")).AssistantPage }));

export function createAssistantRoutes(parent: AnyRoute, loadSources: () => Promise<AssistantProjectSources>) {
  function AssistantRoute({ threadId }: { threadId: string | null }) {
    const [sources, setSources] = useState<AssistantProjectSources | null>(null);
    useEffect(() => {
      useAppStore.getState().setActiveProjectId(null);
      useAppStore.getState().setActiveView("assistant");
      let current = true;
      void loadSources().then((loaded) => current && setSources(loaded));
      return () => {
        current = false;
      };
    }, []);
    if (!sources) return <RouteLoadingFallback message="Loading assistant..." />;
    return (
      <Suspense fallback={<RouteLoadingFallback message="Loading assistant..." />}>
        <Page threadId={threadId} sources={sources} />
      </Suspense>
    );
  }
  const fresh = createRoute({ getParentRoute: () => parent, path: "/assistant", component: () => <AssistantRoute threadId={null} /> });
  const saved = createRoute({
    getParentRoute: () => parent, path: "/assistant/$threadId",
    component: () => <AssistantRoute threadId={saved.useParams().threadId} />,
  });
  return [fresh, saved];
}
