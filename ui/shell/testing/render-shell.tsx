// Renders the whole front end (query cache, router, root layout) at an address
// of a memory history, for page tests in jsdom. The media queries the shell
// watches are answered by a controllable stand-in, since jsdom has none.
import { render, type RenderResult } from "@testing-library/react";
import { createMemoryHistory } from "@tanstack/react-router";
import { act } from "react";
import { App } from "../app";
import { createQueryClient } from "../query-client";
import { createAppRouter, type AppRouter } from "../router";

export interface MediaState {
  dark: boolean;
  narrow: boolean;
}

type Listener = () => void;

// Replaces window.matchMedia; changing the answer notifies the watchers.
export function installMediaQueries(initial: Partial<MediaState> = {}) {
  const state: MediaState = { dark: false, narrow: false, ...initial };
  const listeners = new Set<Listener>();
  const matches = (query: string) =>
    query.includes("prefers-color-scheme: dark")
      ? state.dark
      : query.includes("max-width: 900px")
        ? state.narrow
        : false;
  window.matchMedia = ((query: string) => ({
    media: query,
    get matches() {
      return matches(query);
    },
    onchange: null,
    addEventListener: (_type: string, listener: Listener) => listeners.add(listener),
    removeEventListener: (_type: string, listener: Listener) => listeners.delete(listener),
    addListener: (listener: Listener) => listeners.add(listener),
    removeListener: (listener: Listener) => listeners.delete(listener),
    dispatchEvent: () => true,
  })) as unknown as typeof window.matchMedia;
  return {
    set(next: Partial<MediaState>) {
      Object.assign(state, next);
      act(() => listeners.forEach((listener) => listener()));
    },
  };
}

export interface RenderedShell extends RenderResult {
  router: AppRouter;
  pathname: () => string;
}

export async function renderShell(path: string): Promise<RenderedShell> {
  const queryClient = createQueryClient();
  queryClient.setDefaultOptions({ queries: { ...queryClient.getDefaultOptions().queries, retry: false } });
  const router = createAppRouter(queryClient, createMemoryHistory({ initialEntries: [path] }));
  await act(() => router.load());
  const result = render(<App queryClient={queryClient} router={router} />);
  return { ...result, router, pathname: () => router.state.location.pathname };
}
