import { describe, expect, it } from "vitest";
import type { NewsArticle, Project, Task } from "../../data";
import type { HistoryEntry } from "../../stores/history-types";
import { toChatPreviewText } from "./chat-preview";
import { buildNewsSpotlightCandidates, pickNewsSpotlightArticle, readProjectNewsFeed } from "./news-spotlight";
import {
  explainNeedsAttention,
  findNeedsAttentionProjects,
  formatNeedsAttentionWindow,
  priorityTasks,
  rankProjectActivity,
} from "./project-activity";
import { computeTaskBuckets } from "./task-buckets";

const day = 86_400_000;
const now = new Date(2026, 2, 16, 12).getTime();
const iso = (ms: number) => new Date(ms).toISOString();
const project = (id: string, updatedAt: number): Project => ({
  id,
  name: id,
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt: iso(updatedAt),
  updatedAt: iso(updatedAt),
  metadata: {},
});
const task = (id: string, patch: Partial<Task>): Task => ({
  id,
  projectId: "a",
  title: id,
  description: "",
  status: "todo",
  priority: "medium",
  owner: "",
  parentId: null,
  startDate: null,
  dueDate: null,
  completedAt: null,
  impactScore: null,
  effortPoints: null,
  sortOrder: 0,
  groupField: "",
  createdAt: "",
  updatedAt: "",
  metadata: {},
  ...patch,
});
const visit = (projectId: string, ms: number) => ({ projectId, timestamp: iso(ms) }) as HistoryEntry;

describe("task buckets around local midnight", () => {
  const localDate = (offset: number, base: number) => {
    const date = new Date(base + offset * day);
    return `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
  };
  it.each([
    [
      "a minute before midnight, a task due tomorrow is due soon",
      new Date(2026, 2, 16, 23, 59).getTime(),
      1,
      "dueSoonTasks",
    ],
    [
      "a minute after midnight, a task due yesterday is overdue",
      new Date(2026, 2, 17, 0, 1).getTime(),
      -1,
      "overdueTasks",
    ],
    ["a minute after midnight, a task due today is due soon", new Date(2026, 2, 17, 0, 1).getTime(), 0, "dueSoonTasks"],
  ] as const)("%s", (_name, at, offset, bucket) => {
    const buckets = computeTaskBuckets([task("t", { dueDate: localDate(offset, at) })], at);
    expect(buckets[bucket].map((entry) => entry.id)).toEqual(["t"]);
  });
});

describe("project activity and attention", () => {
  const projects = [project("a", now - 30 * day), project("b", now - 2 * day), project("c", now - 20 * day)];
  const tasks = [task("t1", { status: "done" }), task("t2", {}), task("t3", { projectId: "b", status: "cancelled" })];
  const history = [
    visit("a", now - day),
    visit("a", now - 3 * day),
    visit("c", now - 15 * day),
    visit("zz", now),
    { projectId: "b", timestamp: "soon" } as HistoryEntry,
  ];

  it("counts the last 14 days, takes the latest time and sorts by count then update time", () => {
    const ranked = rankProjectActivity(projects, tasks, history, now);
    expect(
      ranked.map((summary) => [
        summary.project.id,
        summary.recentActivityCount,
        summary.completionRate,
        summary.openTasks,
        summary.lastActivityAt,
      ]),
    ).toEqual([
      ["a", 2, 50, 1, iso(now - day)],
      ["b", 0, 0, 0, iso(now - 2 * day)],
      ["c", 0, 0, 0, iso(now - 15 * day)],
    ]);
  });

  it.each([
    ["1 week", { amount: 1, unit: "weeks" }, [], ["c"]],
    ["3 days", { amount: 3, unit: "days" }, [], ["c"]],
    ["1 day", { amount: 1, unit: "days" }, [], ["b", "c"]],
    ["1 month", { amount: 1, unit: "months" }, [], []],
    ["1 day, one dismissed", { amount: 1, unit: "days" }, ["c"], ["b"]],
  ])("flags the projects untouched within %s", (text, window, dismissed, expected) => {
    const ranked = rankProjectActivity(projects, tasks, history, now);
    expect(findNeedsAttentionProjects(ranked, window, dismissed, now).map((summary) => summary.project.id)).toEqual(
      expected,
    );
    expect(formatNeedsAttentionWindow(window)).toBe(text.split(",")[0]);
  });

  it("clamps the window text and explains each kind of last activity", () => {
    expect(formatNeedsAttentionWindow({ amount: 0, unit: "weeks" })).toBe("1 week");
    expect(formatNeedsAttentionWindow({ amount: 5000, unit: "years" })).toBe("999 years");
    expect(explainNeedsAttention(null, { amount: 2, unit: "weeks" })).toBe(
      "No recorded activity yet. This project will stay flagged until it sees activity within the last 2 weeks.",
    );
    expect(explainNeedsAttention("soon", { amount: 1, unit: "days" })).toBe(
      "Recent activity could not be verified. This project is being treated as inactive beyond the last 1 day.",
    );
    expect(explainNeedsAttention(iso(now), { amount: 1, unit: "days" })).toMatch(
      /^Last activity was .+\. This project has not been touched within the last 1 day\.$/,
    );
  });

  it("orders priorities by weight, keeping the delivered order of ties, and keeps four", () => {
    const open = ["low", "high", "medium", "critical", "high", "low"].map((priority, index) =>
      task(`t${index}`, { priority: priority as Task["priority"] }),
    );
    expect(priorityTasks(open).map((entry) => entry.id)).toEqual(["t3", "t1", "t4", "t2"]);
  });
});

describe("the news spotlight", () => {
  const article = (id: string, title: string, publishedAt: string | null): NewsArticle => ({
    id,
    title,
    link: `https://news.test/${id}`,
    publishedAt,
    summary: "",
    author: null,
    feedTitle: "Feed",
    feedUrl: "https://news.test/rss",
    firstFetchedAt: "",
    lastSeenAt: "",
  });
  const feeds = [
    {
      project: project("a", now),
      keywords: readProjectNewsFeed({
        newsFeed: { feeds: [{ url: " https://news.test/rss " }, {}], savedKeywords: [" Solar ", "", 4] },
      }).keywords,
      articles: [
        article("k1", "Solar farm opens", "2026-03-01T00:00:00Z"),
        article("n1", "Markets", "2026-03-10T00:00:00Z"),
        article("n2", "Rain", null),
        article("k2", "SOLAR prices", null),
      ],
    },
  ];
  const candidates = buildNewsSpotlightCandidates(feeds);

  it("scores keyword matches first, then by publication time, ties by id", () => {
    expect(readProjectNewsFeed({ newsFeed: { feeds: [{ url: " https://news.test/rss " }, {}] } }).feedUrls).toEqual([
      "https://news.test/rss",
    ]);
    expect(candidates.map((candidate) => [candidate.article.id, candidate.keyword])).toEqual([
      ["k1", "solar"],
      ["k2", "solar"],
      ["n1", null],
      ["n2", null],
    ]);
  });

  it.each([
    ["0 percent shows only keyword articles", 0, [0, 1, 2, 99], ["k1", "k2", "k1", "k2"]],
    ["100 percent shows only the others", 100, [0, 1, 2, 99], ["n1", "n2", "n1", "n2"]],
    ["50 percent splits by the step", 50, [0, 49, 50, 51], ["n1", "n2", "k1", "k2"]],
  ])("%s", (_name, percent, steps, expected) => {
    expect(steps.map((step) => pickNewsSpotlightArticle(candidates, step, percent)!.article.id)).toEqual(expected);
  });

  it("shows the only kind present whatever the percent", () => {
    const onlyOthers = candidates.filter((candidate) => candidate.keyword === null);
    expect(pickNewsSpotlightArticle(onlyOthers, 0, 0)!.article.id).toBe("n1");
    expect(pickNewsSpotlightArticle([], 3, 50)).toBeNull();
  });
});

describe("chat previews", () => {
  it.each([
    ["```ts\nconst a = 1;\n```", "code block"],
    ["   ", "Open this chat to continue the conversation."],
    ["## Plan\n- **Ship** the `beta` [today](https://x.test)\n* _soon_", "Plan Ship the beta today soon"],
  ])("previews %j as %j", (content, expected) => {
    expect(toChatPreviewText(content)).toBe(expected);
  });
});
