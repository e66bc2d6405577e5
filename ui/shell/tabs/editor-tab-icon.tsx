// The icon of a tab by its type. Project tabs will show the project's own icon
// once project appearances are drawn; until then they show the type's icon.
import {
  Compass,
  FileText,
  FolderKanban,
  History,
  House,
  Info,
  LayoutTemplate,
  Lightbulb,
  ListChecks,
  MessageSquare,
  Newspaper,
  RefreshCw,
  Search,
  Settings,
  UserRound,
  type LucideIcon,
} from "lucide-react";
import type { EditorTabType } from "../../stores";

const icons: Record<EditorTabType, LucideIcon> = {
  home: House,
  search: Search,
  history: History,
  tour: Compass,
  assistant: MessageSquare,
  settings: Settings,
  about: Info,
  account: UserRound,
  sync: RefreshCw,
  insights: Lightbulb,
  project: FolderKanban,
  framework: LayoutTemplate,
  artifact: ListChecks,
  news_article: Newspaper,
};

export function EditorTabIcon({ type }: { type: EditorTabType }) {
  const Icon = icons[type] ?? FileText;
  return <Icon className="size-3.5 shrink-0" aria-hidden />;
}
