// The categories of the settings page, in their order. A category is listed
// only once its section is mounted (see settings-sections); an address naming
// one that is not (or no category at all) opens General.
import { Bot, Compass, Cpu, Database, Newspaper, Settings2, TriangleAlert, type LucideIcon } from "lucide-react";

export type SettingsCategoryId =
  | "general"
  | "insights"
  | "navigation-pane"
  | "ai-provider"
  | "ai-model-selection"
  | "vector-database"
  | "workspace-storage";

export interface SettingsCategory {
  id: SettingsCategoryId;
  label: string;
  description: string;
  icon: LucideIcon;
}

export const settingsCategories: SettingsCategory[] = [
  { id: "general", label: "General", description: "Overview and local preferences", icon: Settings2 },
  { id: "insights", label: "Insights", description: "Feeds, reminders, and insight refresh windows", icon: Newspaper },
  {
    id: "navigation-pane",
    label: "Navigation Pane",
    description: "Sidebar order, collapse, and recents",
    icon: Compass,
  },
  { id: "ai-provider", label: "Service Providers", description: "Ollama and provider API keys", icon: Bot },
  { id: "ai-model-selection", label: "AI Model Selection", description: "Enable and disable chat models", icon: Cpu },
  {
    id: "vector-database",
    label: "Vector Database",
    description: "Embeddings, dimensions, and indexing",
    icon: Database,
  },
  {
    id: "workspace-storage",
    label: "Danger Zone",
    description: "Database location, relocation, and uninstall",
    icon: TriangleAlert,
  },
];

// The category an address asks for when its section is built, else General.
export function initialCategoryOf(requested: unknown, built: ReadonlySet<SettingsCategoryId>): SettingsCategoryId {
  const match = settingsCategories.find((c) => c.id === requested);
  return match && built.has(match.id) ? match.id : "general";
}
