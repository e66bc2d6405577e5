// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Project } from "../../data";
import type { AssistantThread } from "../../ai";
import { truncateText } from "../format/truncate-text";
import { HighlightedText } from "./highlighted-text";
import { browseProjectsDescription, recentChatDescription, searchWorkspace } from "./search-results";
import { buildSearchSnippet } from "./search-snippet";

afterEach(() => cleanup());

const project = (id: string, name: string, description: string, status: Project["status"] = "active"): Project => ({
  id,
  name,
  description,
  status,
  experienceMode: "standard",
  createdAt: "",
  updatedAt: "",
  metadata: {},
});
const thread = (id: string, title: string, contents: string[]): AssistantThread => ({
  id,
  title,
  updatedAt: "",
  projectContextProjectId: null,
  initialProjectContextProjectId: null,
  messages: contents.map((content, index) => ({
    id: `${id}-m${index}`,
    role: index % 2 ? "assistant" : "user",
    content,
    createdAt: "",
  })),
});

describe("search snippets", () => {
  const long = `${"a".repeat(200)} needle here`;
  it.each([
    ["a short text whole", "Apollo  launch\nplan", "launch", 140, "Apollo launch plan"],
    ["an empty query as a cut text", "x".repeat(150), "", 140, `${"x".repeat(137)}...`],
    ["no match as a cut text", "y".repeat(150), "zzz", 140, `${"y".repeat(137)}...`],
    ["a match near the end with a leading ellipsis only", long, "needle", 140, `...${long.slice(long.length - 134)}`],
    [
      "a match at the start with a trailing ellipsis only",
      `needle ${"b".repeat(200)}`,
      "NEEDLE",
      20,
      `needle ${"b".repeat(10)}...`,
    ],
    [
      "a match in the middle with both",
      `${"c".repeat(100)}(*)${"d".repeat(100)}`,
      "(*)",
      21,
      `...${"c".repeat(6)}(*)${"d".repeat(6)}...`,
    ],
    [
      "a query longer than the limit",
      `${"e".repeat(50)}${"q".repeat(30)}${"e".repeat(50)}`,
      "q".repeat(30),
      20,
      `...${"q".repeat(30)}...`,
    ],
  ])("returns %s", (_name, text, query, limit, expected) => {
    expect(buildSearchSnippet(text, query, limit)).toBe(expected);
  });

  it("cuts long texts with three dots after trimming trailing blanks", () => {
    expect(truncateText("abcd efgh", 8)).toBe("abcd...");
    expect(truncateText("abcdefgh", 8)).toBe("abcdefgh");
  });
});

describe("search results", () => {
  const projects = [
    project("p1", "Apollo", "Moon launch programme"),
    project("p2", "Zephyr", "Wind farm", "completed"),
    project("p3", "Atlas", "", "active"),
  ];
  const threads = [
    thread("t1", "Budget talk", ["How much (approx) for fuel?", "About 2M."]),
    thread("t2", "Launch window review", ["Hello", "Hi"]),
  ];

  it("treats a query of blanks as the empty query", () => {
    const results = searchWorkspace(projects, threads, "   ");
    expect(results.map((result) => [result.id, result.description, result.focusMessageId])).toEqual([
      ["project-p1", browseProjectsDescription, undefined],
      ["project-p2", browseProjectsDescription, undefined],
      ["project-p3", browseProjectsDescription, undefined],
      ["thread-t1", "About 2M.", undefined],
      ["thread-t2", "Hi", undefined],
    ]);
    expect(searchWorkspace([], [thread("t3", "Empty", [])], "")[0]!.description).toBe(recentChatDescription);
  });

  it("finds every active project through its status", () => {
    const results = searchWorkspace(projects, [], "active");
    expect(results.map((result) => [result.id, result.description])).toEqual([
      ["project-p1", "Apollo Moon launch programme Project status: active."],
      ["project-p3", "Atlas Project status: active."],
    ]);
  });

  it("focuses the matching message, or the first one for a match in the title only", () => {
    expect(
      searchWorkspace([], threads, "(approx)").map((result) => [result.id, result.focusMessageId, result.description]),
    ).toEqual([["thread-t1", "t1-m0", "How much (approx) for fuel?"]]);
    expect(
      searchWorkspace([], threads, "window").map((result) => [result.id, result.focusMessageId, result.description]),
    ).toEqual([["thread-t2", "t2-m0", "Launch window review"]]);
    expect(searchWorkspace([], threads, "fuel? About")).toEqual([]);
  });

  it("lists projects before chats", () => {
    expect(searchWorkspace(projects, threads, "launch").map((result) => result.id)).toEqual([
      "project-p1",
      "thread-t2",
    ]);
  });

  it.each([
    ["(", ["("]],
    ["*", ["*"]],
    ["a.b", ["A.B"]],
    ["", []],
  ])("marks %j literally", (query, marked) => {
    const { container } = render(<HighlightedText text="x ( y * z A.B aXb" query={query} />);
    expect([...container.querySelectorAll("mark")].map((mark) => mark.textContent)).toEqual(marked);
    expect(container.textContent).toBe("x ( y * z A.B aXb");
  });
});
