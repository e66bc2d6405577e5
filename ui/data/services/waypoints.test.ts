import { describe, expect, it } from "vitest";
import type { WaypointLayoutEntry } from "../types/settings";
import { normalizeNavigationPaneSettings } from "./settings-records";
import { removeProjectWaypoints, waypointPinKey } from "./waypoints";

const notePin = (index: number) => ({ kind: "knowledge-note", projectId: "p1", noteId: `n${index}` });

describe("waypoint normalisation", () => {
  it("keeps valid pins once each, at most 100", () => {
    const pins = [
      { kind: "project-section", projectId: " p1 ", section: "planning", label: `  ${"x".repeat(250)}  ` },
      { kind: "project-section", projectId: "p1", section: "planning" },
      { kind: "project-section", projectId: "p1", section: "finance" },
      { kind: "news-article", projectId: "p1", articleId: "a1", title: "  " },
      {
        kind: "news-article",
        projectId: "p1",
        articleId: "a1",
        url: " https://x.test ",
        title: " T ",
        publishedAt: " ",
      },
      { kind: "unknown", projectId: "p1" },
      { kind: "artifact", projectId: "p1", artifactId: "" },
      ...Array.from({ length: 120 }, (_, index) => notePin(index)),
    ];
    const settings = normalizeNavigationPaneSettings({ waypointPins: pins });
    expect(settings.waypointPins).toHaveLength(100);
    expect(settings.waypointPins[0]).toEqual({
      kind: "project-section",
      projectId: "p1",
      section: "planning",
      label: "x".repeat(200),
    });
    expect(settings.waypointPins[1]).toEqual({
      kind: "news-article",
      projectId: "p1",
      articleId: "a1",
      url: "https://x.test",
      title: "T",
    });
    expect(settings.waypointPins.at(-1)).toEqual(notePin(97));
    expect(settings.waypointPins.map(waypointPinKey).slice(0, 3)).toEqual([
      "project-section:p1:planning",
      "news-article:p1:a1",
      "knowledge-note:p1:n0",
    ]);
  });

  it("normalises folders and takes their parents from the layout", () => {
    const settings = normalizeNavigationPaneSettings({
      waypointFolders: [
        { id: " f1 ", name: "   ", icon: "rocket", color: "mint", parentId: "f2" },
        { id: "f2", name: "n".repeat(250), icon: "not-an-icon", color: 4 },
        { id: "f1", name: "duplicate" },
        { id: "f3" },
        { name: "no id" },
      ],
      waypointLayout: [
        { type: "folder", folderId: "f2", children: [{ type: "folder", folderId: "f1", children: [] }] },
      ],
      waypointExpandedFolderIds: [" f1 ", "f1", "ghost"],
    });
    expect(settings.waypointFolders).toEqual([
      { id: "f1", name: "New folder", icon: "rocket", color: "mint", parentId: "f2" },
      { id: "f2", name: "n".repeat(200), icon: "briefcase", color: "indigo", parentId: null },
      { id: "f3", name: "New folder", icon: "folder", color: "slate", parentId: null },
    ]);
    expect(settings.waypointLayout).toEqual([
      { type: "folder", folderId: "f2", children: [{ type: "folder", folderId: "f1", children: [] }] },
      { type: "folder", folderId: "f3", children: [] },
    ]);
    expect(settings.waypointExpandedFolderIds).toEqual(["f1"]);
  });

  it("drops what lies below the fifth level and appends the folders it loses", () => {
    const ids = ["d1", "d2", "d3", "d4", "d5", "d6"];
    let tree: WaypointLayoutEntry[] = [{ type: "pin", pinKey: "knowledge-note:p1:n1" }];
    for (const id of [...ids].reverse()) tree = [{ type: "folder", folderId: id, children: tree }];
    const settings = normalizeNavigationPaneSettings({
      waypointPins: [notePin(1)],
      waypointFolders: ids.map((id) => ({ id })),
      waypointLayout: [
        ...tree,
        { type: "project", projectId: "p9" },
        { type: "project", projectId: "p9" },
        { type: "pin", pinKey: "gone" },
      ],
    });
    let level: WaypointLayoutEntry | undefined = settings.waypointLayout[0];
    const path: string[] = [];
    while (level?.type === "folder") {
      path.push(level.folderId);
      level = level.children[0];
    }
    expect(path).toEqual(["d1", "d2", "d3", "d4", "d5"]);
    expect(settings.waypointLayout.slice(1)).toEqual([
      { type: "project", projectId: "p9" },
      { type: "folder", folderId: "d6", children: [] },
    ]);
    expect(settings.waypointFolders.find((folder) => folder.id === "d6")?.parentId).toBeNull();
    expect(settings.waypointFolders.find((folder) => folder.id === "d5")?.parentId).toBe("d4");
  });

  it("keeps distinct valid news bookmarks", () => {
    const settings = normalizeNavigationPaneSettings({
      newsBookmarks: [
        { projectId: "p1", articleId: "a1", url: "u", label: " L ", savedAt: " 2024 " },
        { projectId: "p1", articleId: "a1", url: "other" },
        { projectId: "p1", articleId: "a2" },
      ],
    });
    expect(settings.newsBookmarks).toEqual([
      { projectId: "p1", articleId: "a1", url: "u", label: "L", savedAt: "2024" },
    ]);
  });

  it("removes a deleted project's pins and entries at every depth", () => {
    const settings = normalizeNavigationPaneSettings({
      waypointPins: [notePin(1), { kind: "artifact", projectId: "p2", artifactId: "x" }],
      waypointFolders: [{ id: "f" }],
      waypointLayout: [
        { type: "project", projectId: "p1" },
        {
          type: "folder",
          folderId: "f",
          children: [
            { type: "pin", pinKey: "knowledge-note:p1:n1" },
            { type: "pin", pinKey: "artifact:p2:x" },
            { type: "project", projectId: "p2" },
          ],
        },
      ],
    });
    expect(removeProjectWaypoints(settings, "p1")).toEqual({
      waypointPins: [{ kind: "artifact", projectId: "p2", artifactId: "x" }],
      waypointLayout: [
        {
          type: "folder",
          folderId: "f",
          children: [
            { type: "pin", pinKey: "artifact:p2:x" },
            { type: "project", projectId: "p2" },
          ],
        },
      ],
    });
  });
});
