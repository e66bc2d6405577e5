// What a route shows while its page loads, at an address that has no page,
// when its page failed, and when the start of a navigation failed.
import { useRouter, type ErrorComponentProps } from "@tanstack/react-router";
import { Button } from "./button";
import { Card, EmptyStateCard } from "./card";
import { ErrorView } from "./error-view";
import { StandaloneTitleBar } from "./window-controls";

export function RouteLoadingFallback({ message }: { message: string }) {
  return (
    <Card>
      <p className="text-sm text-fg-muted">{message}</p>
    </Card>
  );
}

export function RouteNotFound() {
  return (
    <div className="mx-auto max-w-3xl pt-8">
      <EmptyStateCard
        title="Page not found"
        description="Nothing in this version of Tavorin is shown at this address."
      />
    </div>
  );
}

// A page's error view inside the main frame. The retry clears the failure
// and loads the route again, so a page whose data failed reads it afresh.
export function RouteError({ error, reset }: ErrorComponentProps) {
  const router = useRouter();
  const retry = () => {
    reset();
    void router.invalidate();
  };
  return (
    <ErrorView className="mx-auto mt-8 max-w-3xl" title="This page could not be shown" error={error} onRetry={retry} />
  );
}

// The root's error view: the frame cannot be drawn, so the window keeps its
// own title bar to stay movable and closable, with the sentence and a retry.
export function RootRouteError({ error }: ErrorComponentProps) {
  const router = useRouter();
  const message = error instanceof Error ? error.message : String(error);
  return (
    <div className="flex h-screen flex-col bg-canvas text-fg">
      <StandaloneTitleBar />
      <div className="flex flex-1 items-center justify-center p-6">
        <Card className="w-full max-w-lg space-y-4">
          <h1 className="text-base font-semibold">Tavorin could not open this page</h1>
          <p className="text-sm text-fg-muted">{message}</p>
          <Button onClick={() => void router.invalidate()}>Try again</Button>
        </Card>
      </div>
    </div>
  );
}
