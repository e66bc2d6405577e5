// The results of the search page over the project list and the assistant
// threads. An empty query lists the first six of each; otherwise projects
// match on name, description and status, chats on title and messages, each
// with a snippet around the match (the query taken literally).
import type { Project } from "../../data";
import type { AssistantThread } from "../../ai";
import { truncateText } from "../format/truncate-text";
import { buildSearchSnippet } from "./search-snippet";

export interface SearchResult {
  id: string;
  kind: "project" | "chat";
  to: string;
  projectId?: string;
  threadId?: string;
  title: string;
  description: string;
  project?: Project;
  focusMessageId?: string;
}

const projectLimit = 140;
const chatLimit = 160;
const emptyQueryCount = 6;
export const browseProjectsDescription = "Browse project overviews, descriptions, and active workspaces.";
export const recentChatDescription = "Recent AI chat thread.";

const projectResult = (project: Project, description: string): SearchResult => ({
  id: `project-${project.id}`,
  kind: "project",
  to: `/projects/${project.id}`,
  projectId: project.id,
  title: project.name,
  description,
  project,
});

const chatResult = (thread: AssistantThread, description: string, focusMessageId?: string): SearchResult => ({
  id: `thread-${thread.id}`,
  kind: "chat",
  to: `/assistant/${thread.id}`,
  threadId: thread.id,
  title: thread.title,
  description,
  focusMessageId,
});

function projectMatchText(project: Project): string {
  return [project.name, project.description, `Project status: ${project.status}.`]
    .filter((part) => part !== "")
    .join(" ");
}

function chatMatch(thread: AssistantThread, q: string, query: string): SearchResult | null {
  const haystack = [thread.title, ...thread.messages.map((message) => message.content)].join(" ").toLowerCase();
  if (!haystack.includes(q)) return null;
  const message = thread.messages.find((candidate) => candidate.content.toLowerCase().includes(q));
  if (message) return chatResult(thread, buildSearchSnippet(message.content, query, chatLimit), message.id);
  if (thread.title.toLowerCase().includes(q))
    return chatResult(thread, buildSearchSnippet(thread.title, query, chatLimit), thread.messages[0]?.id);
  return null;
}

export function searchWorkspace(
  projects: readonly Project[],
  threads: readonly AssistantThread[],
  typed: string,
): SearchResult[] {
  const query = typed.trim();
  const q = query.toLowerCase();
  if (!q) {
    return [
      ...projects
        .slice(0, emptyQueryCount)
        .map((project) => projectResult(project, truncateText(browseProjectsDescription, projectLimit))),
      ...threads
        .slice(0, emptyQueryCount)
        .map((thread) =>
          chatResult(thread, truncateText(thread.messages.at(-1)?.content || recentChatDescription, chatLimit)),
        ),
    ];
  }
  const projectResults = projects
    .filter((project) => [project.name, project.description, project.status].join(" ").toLowerCase().includes(q))
    .map((project) => projectResult(project, buildSearchSnippet(projectMatchText(project), query, projectLimit)));
  const chatResults = threads.map((thread) => chatMatch(thread, q, query)).filter((result) => result !== null);
  return [...projectResults, ...chatResults];
}
