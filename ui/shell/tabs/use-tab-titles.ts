// The names a tab takes from the page it shows: the framework, document, note,
// meeting session, artifact or assistant thread. Each list is read from the
// query cache the sidebar and project tree share, and only while the address
// names such a page, so a renamed item renames its tab once the list refreshes.
import { useQuery } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { useAssistantThreads } from "../../assistant/hooks/use-assistant-threads";
import type { Project } from "../../data";
import {
  documentQuery,
  frameworkDisplayTitle,
  frameworkQuery,
  meetingSessionQuery,
  noteQuery,
  projectArtifacts,
} from "../sidebar/project-lookups";
import { pathPieces, type TabTitles } from "../../routing/editor-tab-location";

export function useTabTitles(pathname: string, project: Project | null | undefined): TabTitles {
  const [first, second = "", section, kind, itemId] = pathPieces(pathname);
  const inProject = first === "projects" && second !== "";
  const projectId = inProject ? second : "";
  const knowledgeItem = inProject && section === "knowledge" && itemId ? kind : undefined;
  const frameworkId = inProject && section === "planning" ? kind : undefined;

  const frameworks = useQuery({ ...frameworkQuery(projectId), enabled: isDesktopShell() && frameworkId !== undefined });
  const documents = useQuery({
    ...documentQuery(projectId),
    enabled: isDesktopShell() && knowledgeItem === "document",
  });
  const notes = useQuery({ ...noteQuery(projectId), enabled: isDesktopShell() && knowledgeItem === "note" });
  const sessions = useQuery({
    ...meetingSessionQuery(projectId),
    enabled: isDesktopShell() && knowledgeItem === "meeting-notes",
  });
  const threads = useAssistantThreads();

  const framework = frameworkId ? frameworks.data?.find((bundle) => bundle.instance.id === frameworkId) : undefined;
  return {
    framework: framework ? frameworkDisplayTitle(framework) : undefined,
    document: knowledgeItem === "document" ? documents.data?.find((item) => item.id === itemId)?.name : undefined,
    note: knowledgeItem === "note" ? notes.data?.find((item) => item.id === itemId)?.title : undefined,
    meetingSession:
      knowledgeItem === "meeting-notes" ? sessions.data?.find((item) => item.id === itemId)?.title : undefined,
    artifact:
      inProject && section === "actions" && kind
        ? projectArtifacts(project).find((item) => item.id === kind)?.title
        : undefined,
    assistantThread:
      first === "assistant" && second ? threads.find((thread) => thread.id === second)?.title.trim() : undefined,
  };
}
