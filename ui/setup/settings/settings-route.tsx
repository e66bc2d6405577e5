// The settings page at "/settings"; the search value `category` names the
// category it opens on.
import { useSearch } from "@tanstack/react-router";
import { z } from "zod";
import { SettingsWorkspace } from "./settings-workspace";

export const settingsSearchSchema = z.object({ category: z.string().optional().catch(undefined) });

export function SettingsRoute() {
  const { category } = useSearch({ strict: false }) as { category?: unknown };
  return <SettingsWorkspace key={typeof category === "string" ? category : ""} initialCategory={typeof category === "string" ? category : undefined} />;
}
