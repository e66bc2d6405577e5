// A `ShellNavigate` for pages: goes to an address with its search values.
import { useCallback } from "react";
import { useRouter } from "@tanstack/react-router";
import type { ShellNavigate } from "./editor-tab-actions";

export function useShellNavigate(): ShellNavigate {
  const router = useRouter();
  return useCallback<ShellNavigate>((to, search) => void router.navigate({ to, search: search ?? {} }), [router]);
}
