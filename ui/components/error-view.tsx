// What a page or a panel shows in place of itself when it failed: a title,
// the failure's sentence unchanged, and a retry. A panel's error boundary
// keeps the failure inside that panel, so the rest of the window stays usable.
import type { ReactNode } from "react";
import { ErrorBoundary } from "react-error-boundary";
import { Button } from "./button";
import { Card } from "./card";
import { cx } from "./class-names";

export function errorSentence(error: unknown): string {
  if (error instanceof Error && error.message.trim()) return error.message;
  if (typeof error === "string" && error.trim()) return error;
  return "Something went wrong.";
}

export interface ErrorViewProps {
  title: string;
  error: unknown;
  onRetry: () => void;
  className?: string;
}

export function ErrorView({ title, error, onRetry, className }: ErrorViewProps) {
  return (
    <Card role="alert" className={cx("space-y-3", className)}>
      <h2 className="text-base font-semibold text-fg">{title}</h2>
      <p className="text-sm break-words text-fg-muted">{errorSentence(error)}</p>
      <Button variant="secondary" onClick={onRetry}>
        Try again
      </Button>
    </Card>
  );
}

export interface PanelErrorBoundaryProps {
  // Names the panel in the error view: "The navigation pane could not be shown".
  panel: string;
  children: ReactNode;
  // Drawn above the error view, for a panel whose loss would strand the user
  // (the title bar keeps the window's own controls).
  keep?: ReactNode;
}

export function PanelErrorBoundary({ panel, children, keep }: PanelErrorBoundaryProps) {
  return (
    <ErrorBoundary
      fallbackRender={({ error, resetErrorBoundary }) => (
        <div className="min-w-0 p-2">
          {keep}
          <ErrorView title={`The ${panel} could not be shown`} error={error} onRetry={resetErrorBoundary} />
        </div>
      )}
    >
      {children}
    </ErrorBoundary>
  );
}
