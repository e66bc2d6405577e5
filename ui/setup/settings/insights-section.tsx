// The Insights category: how long fetched news articles are kept, and the
// windows after which recommendations, the Trends view and the News Feed count
// as due for another look. It edits the page's two drafts; the page's Save
// writes both records.
import { useState } from "react";
import type { InsightsSettings, NewsFeedSettings, TimeUnit } from "../../data";
import { attentionUnits, clampWholeNumber } from "./settings-drafts";
import { SectionHeader, SettingsActionButtons, SettingsBox, type SettingsActions } from "./section-header";

const fieldClasses =
  "h-9 w-full rounded-md border border-line bg-surface px-3 text-sm text-fg focus:outline-none focus:ring-2 focus:ring-accent/50";

// The field shows what is typed; the draft takes the rounded number clamped to 1-999.
function AmountField({ label, value, onChange }: { label: string; value: number; onChange: (next: number) => void }) {
  const [text, setText] = useState<string | null>(null);
  return (
    <label className="space-y-1.5 text-sm">
      <span className="block font-medium text-fg">{label}</span>
      <input
        type="number"
        className={fieldClasses}
        min={1}
        max={999}
        value={text ?? String(value)}
        onChange={(event) => {
          setText(event.target.value);
          onChange(clampWholeNumber(event.target.value, 1, 999));
        }}
        onBlur={() => setText(null)}
      />
    </label>
  );
}

function UnitField({ label, value, onChange }: { label: string; value: TimeUnit; onChange: (next: TimeUnit) => void }) {
  return (
    <label className="space-y-1.5 text-sm">
      <span className="block font-medium text-fg">{label}</span>
      <select className={fieldClasses} value={value} onChange={(event) => onChange(event.target.value as TimeUnit)}>
        {attentionUnits.map((unit) => (
          <option key={unit.value} value={unit.value}>
            {unit.label}
          </option>
        ))}
      </select>
    </label>
  );
}

type AmountKey = "recommendationRefreshAmount" | "trendsRefreshAmount" | "newsFeedRefreshAmount";
type UnitKey = "recommendationRefreshUnit" | "trendsRefreshUnit" | "newsFeedRefreshUnit";

const reminderFields: Array<{ amount: AmountKey; amountLabel: string; unit: UnitKey; unitLabel: string }> = [
  {
    amount: "recommendationRefreshAmount",
    amountLabel: "Recommendation refresh window",
    unit: "recommendationRefreshUnit",
    unitLabel: "Refresh unit",
  },
  {
    amount: "trendsRefreshAmount",
    amountLabel: "Trends revisit window",
    unit: "trendsRefreshUnit",
    unitLabel: "Trends unit",
  },
  {
    amount: "newsFeedRefreshAmount",
    amountLabel: "News feed revisit window",
    unit: "newsFeedRefreshUnit",
    unitLabel: "News feed unit",
  },
];

export interface InsightsSectionProps {
  insights: InsightsSettings;
  onInsightsChange: (next: InsightsSettings) => void;
  newsFeed: NewsFeedSettings;
  onNewsFeedChange: (next: NewsFeedSettings) => void;
  actions: SettingsActions;
}

export function InsightsSection({
  insights,
  onInsightsChange,
  newsFeed,
  onNewsFeedChange,
  actions,
}: InsightsSectionProps) {
  return (
    <div className="space-y-5">
      <SectionHeader
        title="Insights"
        description="Manage retained news-feed content and the reminder windows that drive Insights follow-up nudges."
        actions={<SettingsActionButtons {...actions} />}
      />
      <SettingsBox
        title="News Feed"
        description="Control how long RSS and Atom articles stay available locally after they are fetched into the news feed."
      >
        <div className="grid gap-4 sm:grid-cols-2">
          <AmountField
            label="Retention window"
            value={newsFeed.retentionAmount}
            onChange={(retentionAmount) => onNewsFeedChange({ ...newsFeed, retentionAmount })}
          />
          <UnitField
            label="Retention unit"
            value={newsFeed.retentionUnit}
            onChange={(retentionUnit) => onNewsFeedChange({ ...newsFeed, retentionUnit })}
          />
        </div>
        <p className="text-xs text-fg-subtle">
          Articles older than this window are pruned from the local retained feed. The default is 2 weeks.
        </p>
      </SettingsBox>
      <SettingsBox
        title="Insights"
        description="Control when Tavorin should nudge you about stale recommendation guidance, when the Trends view should be treated as needing a revisit, and when News Feed should remind you to check back in."
      >
        <div className="grid gap-4 sm:grid-cols-2">
          {reminderFields.map((field) => [
            <AmountField
              key={field.amount}
              label={field.amountLabel}
              value={insights[field.amount]}
              onChange={(amount) => onInsightsChange({ ...insights, [field.amount]: amount })}
            />,
            <UnitField
              key={field.unit}
              label={field.unitLabel}
              value={insights[field.unit]}
              onChange={(unit) => onInsightsChange({ ...insights, [field.unit]: unit })}
            />,
          ])}
        </div>
      </SettingsBox>
    </div>
  );
}
