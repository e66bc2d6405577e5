// The home page: the workspace overview as a grid of card stacks the user adds,
// edits, deletes, drags and resizes. The layout lives in local storage; the
// cards read the workspace through the shared query cache. Customisation steps
// are reported to the momentum mode, never awaited. Above the header sits the
// workspace XP bar; below the grid the user's progression and reward vault,
// which stand here until the account page exists.
import { useMemo, useState } from "react";
import { Plus } from "lucide-react";
import { Button, useMediaQuery } from "../../components";
import { CardCarousel, StackDashboard, type DashboardStack } from "../../components/dashboard";
import { useShellNavigate } from "../../routing";
import { useAppStore } from "../../stores";
import {
  RewardVaultCard,
  UserProgressionCard,
  WorkspaceXpPanel,
  userLevelTable,
  useUserProgressionProfile,
} from "../../momentum";
import { HomeCard } from "./home-card";
import { highlightsStackId, homeCardCatalogue, homeDashboardConfig, homeTemplate } from "./home-dashboard-layout";
import { NeedsAttentionDialog } from "./needs-attention-dialog";
import {
  findNeedsAttentionProjects,
  formatNeedsAttentionWindow,
  type ProjectActivitySummary,
} from "./project-activity";
import { useHomeData } from "./use-home-data";

export const wideGridQuery = "(min-width: 1280px)";

const homeScope = { kind: "home" } as const;

export function HomeWorkspace() {
  const navigate = useShellNavigate();
  const data = useHomeData();
  const columns = useMediaQuery(wideGridQuery) ? 12 : 1;
  const homeTabState = useAppStore((state) => state.homeTabState);
  const setHomeTabState = useAppStore((state) => state.setHomeTabState);
  const [addOpen, setAddOpen] = useState(false);
  // Shown again on every visit.
  const [progressShown, setProgressShown] = useState(true);
  const profile = useUserProgressionProfile();
  const [attention, setAttention] = useState<ProjectActivitySummary | null>(null);

  const { needsAttentionWindowAmount: amount, needsAttentionWindowUnit: unit } = data.settings;
  const window = { amount, unit };
  const flagged = useMemo(
    () => findNeedsAttentionProjects(data.ranked, { amount, unit }, homeTabState.dismissedNeedsAttentionProjectIds),
    [data.ranked, amount, unit, homeTabState.dismissedNeedsAttentionProjectIds],
  );
  const flaggedIds = useMemo(() => new Set(flagged.map((summary) => summary.project.id)), [flagged]);
  const cardProps = {
    data,
    navigate,
    flagged,
    flaggedIds,
    windowText: formatNeedsAttentionWindow(window),
    openAttention: setAttention,
    loaded: !data.historyLoading,
  };

  const renderStack = (stack: DashboardStack) => {
    // Only the highlights stack keeps its place in the app store, so returning
    // to the page resumes it where it was.
    const held =
      stack.id === highlightsStackId
        ? {
            index: homeTabState.highlightCarouselIndex,
            paused: homeTabState.highlightCarouselManuallyPaused,
            onIndexChange: (index: number) => setHomeTabState({ highlightCarouselIndex: index }),
            onPausedChange: (paused: boolean) => setHomeTabState({ highlightCarouselManuallyPaused: paused }),
          }
        : {};
    return (
      <CardCarousel
        cards={stack.cards}
        intervalMs={data.settings.cardRotationSeconds * 1000}
        renderCard={(card) => <HomeCard templateId={card.templateId} {...cardProps} />}
        titleOf={(card) => homeTemplate(card.templateId).title}
        dotLabel={(position) => `Show home card stack item ${position}`}
        emptyText="This stack is empty. Add a card to start rotating content here."
        {...held}
      />
    );
  };

  return (
    <div className="flex flex-col gap-6 pb-8 pt-6">
      {progressShown && (
        <WorkspaceXpPanel
          label="Workspace"
          ladder={userLevelTable}
          profile={profile.data}
          loading={profile.isLoading}
        />
      )}
      <header data-tour-id="home-overview" className="flex flex-wrap items-end gap-4">
        <div className="min-w-0 flex-1 space-y-1">
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Home</p>
          <h1 className="text-2xl font-semibold text-fg">Workspace overview</h1>
          <p className="text-sm text-fg-muted">
            Briefly glance at your projects, notes, tasks, and more for a quick overview of your workspace.
          </p>
        </div>
        <div data-tour-id="home-customize" className="flex gap-2">
          <Button onClick={() => setAddOpen(true)}>
            <Plus className="size-4" aria-hidden />
            Add Card
          </Button>
          <Button variant="secondary" onClick={() => setProgressShown(!progressShown)}>
            {progressShown ? "Hide Progress Bar" : "Show Progress Bar"}
          </Button>
        </div>
      </header>
      <StackDashboard
        tourId="home-dashboard"
        config={homeDashboardConfig}
        templates={homeCardCatalogue}
        describe={homeTemplate}
        scope={homeScope}
        columns={columns}
        addOpen={addOpen}
        onAddOpenChange={setAddOpen}
        renderStack={renderStack}
        renderEmpty={() => (
          <div className="flex flex-col items-center gap-2 rounded-xl border border-dashed border-line py-14 text-center">
            <h2 className="text-base font-semibold text-fg">Start your dashboard</h2>
            <p className="max-w-md text-sm text-fg-muted">
              Add cards to build a custom workspace overview, then drag or resize them to shape the layout.
            </p>
            <Button onClick={() => setAddOpen(true)}>Add Card</Button>
          </div>
        )}
      />
      <div className="grid gap-4 xl:grid-cols-2">
        <UserProgressionCard />
        <RewardVaultCard />
      </div>
      <NeedsAttentionDialog
        summary={attention}
        settings={data.settings}
        onDismiss={(projectId) => {
          setHomeTabState({
            dismissedNeedsAttentionProjectIds: [
              ...homeTabState.dismissedNeedsAttentionProjectIds.filter((id) => id !== projectId),
              projectId,
            ],
          });
          setAttention(null);
        }}
        onClose={() => setAttention(null)}
      />
    </div>
  );
}
