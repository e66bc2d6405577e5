import { describe, expect, it } from "vitest";
import { normalizeNavigationPaneSettings, type WaypointLayoutEntry, type WaypointPin } from "..";
import {
  folderDepth,
  moveWaypointEntry,
  reconcileWaypointLayout,
  removeWaypointFolder,
  toggleProjectWaypoint,
  toggleWaypointPin,
  updateWaypointFolder,
  type WaypointMoveTarget,
} from "./waypoint-operations";

const folder = (folderId: string, ...children: WaypointLayoutEntry[]): WaypointLayoutEntry => ({
  type: "folder",
  folderId,
  children,
});
const pin = (pinKey: string): WaypointLayoutEntry => ({ type: "pin", pinKey });
const project = (projectId: string): WaypointLayoutEntry => ({ type: "project", projectId });

// a > b > c > d (d at depth 4), plus e (empty, top level) and f > g (height 2).
const deepTree = (): WaypointLayoutEntry[] => [
  folder("a", folder("b", folder("c", folder("d")))),
  folder("e"),
  folder("f", folder("g")),
  project("p1"),
  pin("artifact:p1:x"),
];

describe("moveWaypointEntry", () => {
  const cases: [string, string, WaypointMoveTarget, (layout: WaypointLayoutEntry[]) => void][] = [
    [
      "refuses a folder into its own subfolder",
      "waypoint-folder:a",
      { type: "into-folder", folderId: "c" },
      (l) => expect(l).toEqual(deepTree()),
    ],
    [
      "refuses a folder into itself",
      "waypoint-folder:e",
      { type: "into-folder", folderId: "e" },
      (l) => expect(l).toEqual(deepTree()),
    ],
    [
      "refuses an empty folder into a folder at depth 4",
      "waypoint-folder:e",
      { type: "into-folder", folderId: "d" },
      (l) => expect(l).toEqual(deepTree()),
    ],
    [
      "refuses a two-level folder into a folder at depth 3",
      "waypoint-folder:f",
      { type: "into-folder", folderId: "c" },
      (l) => expect(l).toEqual(deepTree()),
    ],
    [
      "lets an empty folder into a folder at depth 3",
      "waypoint-folder:e",
      { type: "into-folder", folderId: "c" },
      (l) => {
        expect(folderDepth(l, "e")).toBe(4);
        expect(l.map((entry) => (entry.type === "folder" ? entry.folderId : entry.type))).toEqual([
          "a",
          "f",
          "project",
          "pin",
        ]);
      },
    ],
    [
      "lets a pin into a folder at depth 4",
      "waypoint-pin:artifact:p1:x",
      { type: "into-folder", folderId: "d" },
      (l) => {
        expect(JSON.stringify(l)).toContain('"folderId":"d","children":[{"type":"pin"');
      },
    ],
    [
      "puts an entry before another",
      "waypoint-project:p1",
      { type: "before", targetId: "waypoint-folder:e" },
      (l) => {
        expect(l.map((entry) => (entry.type === "folder" ? entry.folderId : entry.type))).toEqual([
          "a",
          "project",
          "e",
          "f",
          "pin",
        ]);
      },
    ],
    [
      "puts an entry after one inside a folder",
      "waypoint-pin:artifact:p1:x",
      { type: "after", targetId: "waypoint-folder:g" },
      (l) => {
        expect(l[2]).toEqual(folder("f", folder("g"), pin("artifact:p1:x")));
      },
    ],
    [
      "refuses a folder before its own child",
      "waypoint-folder:a",
      { type: "before", targetId: "waypoint-folder:b" },
      (l) => expect(l).toEqual(deepTree()),
    ],
    [
      "ignores a drop onto itself",
      "waypoint-project:p1",
      { type: "after", targetId: "waypoint-project:p1" },
      (l) => expect(l).toEqual(deepTree()),
    ],
    [
      "ignores an entry that is not in the tree",
      "waypoint-project:nope",
      { type: "into-folder", folderId: "a" },
      (l) => expect(l).toEqual(deepTree()),
    ],
    [
      "ignores a target that is not in the tree",
      "waypoint-project:p1",
      { type: "before", targetId: "waypoint-pin:gone" },
      (l) => expect(l).toEqual(deepTree()),
    ],
  ];
  it.each(cases)("%s", (_name, dragged, target, check) => {
    const before = deepTree();
    check(moveWaypointEntry(before, dragged, target));
    expect(before).toEqual(deepTree());
  });
});

describe("removeWaypointFolder", () => {
  it("leaves a deleted folder's pins and subfolder where it was, in order", () => {
    const layout = [project("p1"), folder("x", pin("k1"), folder("y", pin("k3")), pin("k2")), project("p2")];
    expect(removeWaypointFolder(layout, "x")).toEqual([
      project("p1"),
      pin("k1"),
      folder("y", pin("k3")),
      pin("k2"),
      project("p2"),
    ]);
  });
});

describe("pins and favourite projects", () => {
  const sectionPin: WaypointPin = { kind: "project-section", projectId: "p1", section: "knowledge" };
  const empty = normalizeNavigationPaneSettings({});

  it("keeps one pin and one entry when the same page is pinned twice", () => {
    const once = toggleWaypointPin(empty, sectionPin, true);
    const twice = toggleWaypointPin(once, { ...sectionPin, label: "again" }, true);
    expect(twice.waypointPins).toHaveLength(1);
    expect(twice.waypointLayout).toEqual([pin("project-section:p1:knowledge")]);
  });

  it("unpinning removes the pin's entries from every folder", () => {
    const layout = [
      folder("a", pin("project-section:p1:knowledge"), folder("b", pin("project-section:p1:knowledge"))),
      pin("project-section:p1:knowledge"),
    ];
    const result = toggleWaypointPin({ waypointPins: [sectionPin], waypointLayout: layout }, sectionPin, false);
    expect(result).toEqual({ waypointPins: [], waypointLayout: [folder("a", folder("b"))] });
  });

  it("adds a favourite once and removes it wherever it sits", () => {
    const added = toggleProjectWaypoint({ waypointLayout: [folder("a", project("p1"))] }, "p1", true);
    expect(added.waypointLayout).toEqual([folder("a", project("p1"))]);
    expect(toggleProjectWaypoint(added, "p1", false).waypointLayout).toEqual([folder("a")]);
  });
});

describe("reconcileWaypointLayout", () => {
  const pins: WaypointPin[] = [{ kind: "artifact", projectId: "p2", artifactId: "a1" }];

  it("builds the tree from three favourites followed by the pins", () => {
    const result = reconcileWaypointLayout({ waypointPins: pins, waypointFolders: [], waypointLayout: [] }, [
      "p3",
      "p1",
      "p2",
    ]);
    expect(result.changed).toBe(true);
    expect(result.waypointLayout).toEqual([project("p3"), project("p1"), project("p2"), pin("artifact:p2:a1")]);
  });

  it("drops entries of non-favourites and unknown pins and places stray folders", () => {
    const folders = [
      { id: "f1", name: "One", icon: "folder", color: "slate", parentId: null },
      { id: "f2", name: "Two", icon: "folder", color: "slate", parentId: "f1" },
    ];
    const result = reconcileWaypointLayout(
      {
        waypointPins: pins,
        waypointFolders: folders,
        waypointLayout: [folder("f1", project("gone"), pin("artifact:p2:a1"), pin("nope"))],
      },
      ["p1"],
    );
    expect(result.waypointLayout).toEqual([folder("f1", pin("artifact:p2:a1")), folder("f2")]);
    expect(result.waypointFolders.map((item) => item.parentId)).toEqual([null, null]);
  });

  it("changes nothing when the tree already matches", () => {
    const layout = [project("p1"), pin("artifact:p2:a1")];
    expect(
      reconcileWaypointLayout({ waypointPins: pins, waypointFolders: [], waypointLayout: layout }, ["p1"]).changed,
    ).toBe(false);
  });
});

describe("updateWaypointFolder", () => {
  const folders = [{ id: "f1", name: "One", icon: "folder", color: "slate", parentId: null }];
  it.each([
    [{ name: "   " }, { name: "New folder" }],
    [{ name: "x".repeat(250) }, { name: "x".repeat(200) }],
    [{ name: "  Plans  " }, { name: "Plans" }],
    [
      { icon: "not-an-icon", color: "plaid" },
      { icon: "briefcase", color: "indigo" },
    ],
    [
      { icon: "rocket", color: "teal" },
      { icon: "rocket", color: "teal" },
    ],
  ])("applies %j", (changes, expected) => {
    expect(updateWaypointFolder(folders, "f1", changes)[0]).toMatchObject(expected);
  });
});
