// @vitest-environment jsdom
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import {
  DocumentRepository,
  FrameworkRepository,
  MeetingNoteRepository,
  NoteRepository,
  ProjectRepository,
} from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { buildEditorTabForLocation } from "../../routing";
import { useTabTitles } from "./use-tab-titles";

describe("the names tabs take from their pages, over the real workspace", () => {
  useNativeWorkspace();
  afterEach(() => localStorage.clear());

  // Every such tab used to keep its generic title ("Artifact", "Untitled
  // note.md", "<project> / Document"...), since no page name reached it.
  it("names artifact, note, document, meeting, framework and chat tabs by their items", async () => {
    const project = await new ProjectRepository().create({
      name: "Harbour",
      metadata: {
        actionItems: [
          {
            id: "action-1",
            title: "Crane board",
            type: "kanban_board",
            description: "",
            createdAt: "2026-01-01T00:00:00Z",
          },
        ],
      },
    });
    const note = await new NoteRepository().create({ projectId: project.id, title: "Untitled note 3" });
    const document = await new DocumentRepository().create({
      projectId: project.id,
      name: "Tide tables.pdf",
      filePath: "",
      mimeType: "application/pdf",
      kind: "pdf",
      extractedText: "",
    });
    await new MeetingNoteRepository().createSession({
      id: "meeting-1",
      projectId: project.id,
      title: "Pilot briefing",
    });
    const frameworks = new FrameworkRepository();
    const template = (await frameworks.listTemplates()).find((entry) => entry.name.startsWith("SWOT"))!;
    const framework = await frameworks.createInstance({
      templateId: template.id,
      projectId: project.id,
      title: "Quay position",
    });

    localStorage.setItem(
      "tavorin-assistant-store",
      JSON.stringify({ state: { threads: [{ id: "thread-1", title: " Tide question ", messages: [] }] } }),
    );

    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const root = `/projects/${project.id}`;
    const cases: [string, string][] = [
      [`${root}/actions/action-1`, "Crane board"],
      [`${root}/actions/action-gone`, "Artifact"],
      [`${root}/knowledge/note/${note.id}`, "Untitled note 3.md"],
      [`${root}/knowledge/document/${document.id}`, "Tide tables.pdf"],
      [`${root}/knowledge/meeting-notes/meeting-1`, "Pilot briefing"],
      [`${root}/planning/${framework.id}`, `Quay position (${template.name})`],
      ["/assistant/thread-1", "Tide question"],
      ["/assistant/thread-gone", "Chat"],
    ];
    for (const [pathname, title] of cases) {
      const { result, unmount } = renderHook(() => useTabTitles(pathname, project), { wrapper });
      await waitFor(
        () => {
          const tab = buildEditorTabForLocation({
            pathname,
            searchStr: "",
            search: {},
            activeProjectId: null,
            titles: result.current,
          });
          expect(tab.title).toBe(title);
        },
        { timeout: 15_000 },
      );
      unmount();
    }
  });
});
