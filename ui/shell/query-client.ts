// The one query cache of the front end. Results stay fresh for 15 seconds, so
// moving between tabs does not re-read the database on every change of route,
// and the window regaining focus never triggers a re-read.
import { QueryClient, type DefaultOptions } from "@tanstack/react-query";

export const queryDefaults = {
  queries: { staleTime: 15_000, refetchOnWindowFocus: false },
} satisfies DefaultOptions;

export function createQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: queryDefaults });
}
