import { describe, expect, it } from "vitest";
import { recentPageLabel, type RecentLabelSources } from "./recent-labels";

const sources: RecentLabelSources = {
  projectName: (id) => (id === "p1" ? "Apollo" : undefined),
  artifactTitle: (_p, id) => (id === "a1" ? "Launch plan" : undefined),
  frameworkTitle: (_p, id) => (id === "f1" ? "SWOT" : undefined),
  documentName: (_p, id) => (id === "d1" ? "brief.pdf" : undefined),
  noteTitle: (_p, id) => (id === "n1" ? "Kickoff" : undefined),
  threadTitle: (id) => (id === "t1" ? "Pricing ideas" : undefined),
};

describe("recentPageLabel", () => {
  it.each([
    ["/insights", "?projectId=p1", "Zivezed"],
    ["/projects/p1/news/article/x-1", "?title=Rates%20rise&url=https%3A%2F%2Fa.test", "Rates rise"],
    ["/projects/p1/news/article/x-1", "?url=https%3A%2F%2Fa.test", "News Feed"],
    ["/projects/nope/knowledge", undefined, "Project"],
    ["/projects/p1", undefined, "Apollo"],
    ["/projects/p1/actions/a1", undefined, "Launch plan"],
    ["/projects/p1/actions/a9", undefined, "Artifact"],
    ["/projects/p1/planning/f1", undefined, "SWOT"],
    ["/projects/p1/planning/f9", undefined, "Strategy"],
    ["/projects/p1/knowledge/document/d1", undefined, "brief.pdf"],
    ["/projects/p1/knowledge/note/n1", undefined, "Kickoff.md"],
    ["/projects/p1/knowledge/meeting-notes/s1", undefined, "Knowledge Base"],
    ["/projects/p1/insights/trends", undefined, "Trends & Analysis"],
    ["/projects/p1/insights", undefined, "Insights"],
    ["/projects/p1/roadmap", undefined, "Roadmap"],
    ["/assistant/t1", undefined, "Pricing ideas"],
    ["/assistant/t9", undefined, "AI Chat"],
  ])("labels %s%s as %j", (path, search, expected) => {
    expect(recentPageLabel({ path, search }, sources)).toBe(expected);
  });
});
