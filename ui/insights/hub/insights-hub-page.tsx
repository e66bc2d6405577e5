// The insights hub "Zivezed": what matters now across every active project
// or one, as one card at a time chosen from the "Cards" menu. Opening it makes
// its project (or none) the active one and records the visit; "Updated" reads
// everything again and tells how long ago that was.
import { useEffect, useState } from "react";
import { Button, Card, ErrorView } from "../../components";
import { nowIso } from "../../data";
import { useShellNavigate } from "../../routing";
import { recordHistoryEvent, useAppStore } from "../../stores";
import { relativeTime } from "./hub-model";
import { AttentionCard, MomentumCard } from "./hub-overview-cards";
import { OpportunitiesCard, SignalsCard } from "./hub-signal-cards";
import { QuickWinsCard, TodaysPrioritiesCard } from "./hub-task-cards";
import { ScenarioModeCard, type CreateNote } from "./scenario-mode-card";
import { useHubData } from "./use-hub-data";
import { zevraEmailCommands } from "./api/zevra-email-commands";
import { ZevraSummaryCard } from "./zevra/zevra-summary-card";
import { useAuthSession } from "../../workspace/auth/use-auth-session";

// The summary e-mail needs the hosted service, so it is offered while signed in.
const cards = [
  { id: "todays_priorities", label: "Today's Priorities", description: "Your clearest next moves" },
  { id: "momentum", label: "Momentum", description: "Progress this week" },
  { id: "attention_needed", label: "Attention Needed", description: "Risks and blockers to address" },
  { id: "quick_wins", label: "Quick Wins", description: "Low-effort, high-impact moves" },
  { id: "opportunities", label: "Opportunities", description: "Upside to capture" },
  { id: "signals", label: "Signals", description: "Market and project signals" },
  { id: "scenario_mode", label: "Scenario Mode", description: "Plan and evaluate scenarios" },
  { id: "zevra_summary", label: "Zevra Summary", description: "Generate a Zevra email summary" },
] as const;

type CardId = (typeof cards)[number]["id"];
const clockTickMs = 30_000;

function useHubVisit(projectId: string | null, projectName: string | undefined) {
  useEffect(() => {
    useAppStore.getState().setInsightsHubProjectId(projectId);
  }, [projectId]);
  useEffect(() => {
    recordHistoryEvent({
      action: "accessed",
      entityId: projectId ? `${projectId}:focus` : "focus",
      entityType: "section",
      projectId: projectId ?? undefined,
      ...(projectName ? { projectName } : {}),
      timestamp: nowIso(),
      title: "Zivezed",
    });
  }, [projectId, projectName]);
}

function useNow() {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = setInterval(() => setNow(new Date()), clockTickMs);
    return () => clearInterval(timer);
  }, []);
  return [now, () => setNow(new Date())] as const;
}

export function InsightsHubPage({ projectId, createNote }: { projectId: string | null; createNote: CreateNote }) {
  const navigate = useShellNavigate();
  const [chosenCard, setCard] = useState<CardId>("todays_priorities");
  const session = useAuthSession();
  const offered = cards.filter((entry) => entry.id !== "zevra_summary" || session.signedIn);
  const card = offered.some((entry) => entry.id === chosenCard) ? chosenCard : "todays_priorities";
  const data = useHubData(projectId, card === "signals", card === "zevra_summary");
  const [now, tick] = useNow();
  const [updatedAt, setUpdatedAt] = useState(() => nowIso());
  const scopeProject = data.allProjects.find((project) => project.id === projectId);
  useHubVisit(projectId, scopeProject?.name);

  const scopes = data.allProjects.filter((project) => project.status !== "archived");
  const refresh = async () => {
    await data.refresh();
    setUpdatedAt(nowIso());
    tick();
  };
  const shownCard = () => {
    const taskProps = { tasks: data.tasks, projects: data.projects, now, updateTask: data.updateTask };
    switch (card) {
      case "todays_priorities":
        return <TodaysPrioritiesCard {...taskProps} />;
      case "momentum":
        return <MomentumCard tasks={data.tasks} now={now} updateTask={data.updateTask} />;
      case "attention_needed":
        return <AttentionCard tasks={data.tasks} projects={data.projects} now={now} />;
      case "quick_wins":
        return <QuickWinsCard {...taskProps} />;
      case "opportunities":
        return <OpportunitiesCard items={data.opportunities} />;
      case "signals":
        return <SignalsCard articles={data.articles} now={now} />;
      case "scenario_mode":
        return (
          <ScenarioModeCard
            key={projectId ?? "all"}
            projects={data.projects}
            fixedProjectId={projectId}
            tasks={data.tasks}
            updateTask={data.updateTask}
            createNote={createNote}
          />
        );
      case "zevra_summary":
        return (
          <ZevraSummaryCard
            projects={scopes}
            tasks={data.allTasks}
            commands={zevraEmailCommands}
            account={{ signedIn: session.signedIn, email: session.email, offline: session.offline }}
          />
        );
    }
  };

  return (
    <div className="flex flex-col gap-4 p-4">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <h1 className="flex items-center gap-2 text-2xl font-semibold">
            Zivezed
            <span className="rounded bg-amber-500/15 px-1.5 text-xs font-semibold uppercase text-amber-600 dark:text-amber-400">
              Beta
            </span>
          </h1>
          <p className="text-sm text-fg-muted">What matters now across your work.</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <label className="flex items-center gap-1 text-sm">
            Cards
            <select
              aria-label="Cards"
              className="rounded border border-line bg-surface px-2 py-1"
              value={card}
              onChange={(event) => setCard(event.target.value as CardId)}
            >
              {offered.map((entry) => (
                <option key={entry.id} value={entry.id} title={entry.description}>
                  {entry.label}
                </option>
              ))}
            </select>
          </label>
          <select
            aria-label="Scope"
            className="rounded border border-line bg-surface px-2 py-1"
            value={projectId ? `project:${projectId}` : "all"}
            onChange={(event) => {
              const value = event.target.value;
              navigate("/insights", value === "all" ? undefined : { projectId: value.slice("project:".length) });
            }}
          >
            <option value="all" title="Across every active project">
              All Work
            </option>
            {scopes.map((project) => (
              <option key={project.id} value={`project:${project.id}`}>
                {project.name}
              </option>
            ))}
          </select>
          <Button variant="ghost" onClick={() => void refresh()}>
            Updated {relativeTime(updatedAt, now)}
          </Button>
        </div>
      </header>
      {data.error ? (
        <ErrorView title="Zivezed could not load your work" error={data.error} onRetry={() => void refresh()} />
      ) : data.loading ? (
        <Card>
          <p className="text-sm text-fg-muted">Loading your work...</p>
        </Card>
      ) : (
        shownCard()
      )}
    </div>
  );
}
