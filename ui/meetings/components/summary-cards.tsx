// The six cards of a meeting summary, the executive summary across both
// columns. A model's text is drawn as text only.
import { cx } from "../../components";
import { cardText, storedSections, summaryCards } from "../services/meeting-summary";

export function SummaryCards({ sections, generated }: { sections: unknown; generated: boolean }) {
  const stored = storedSections(sections);
  return (
    <div className="grid gap-3 md:grid-cols-2" data-testid="summary-cards">
      {summaryCards.map((card) => (
        <section
          key={card.key}
          aria-label={card.label}
          data-section={card.key}
          className={cx(
            "flex flex-col gap-1 rounded-lg border border-line bg-surface p-3",
            card.key === "executiveSummary" && "md:col-span-2",
          )}
        >
          <h3 className="text-sm font-semibold">{card.label}</h3>
          <p className={cx("whitespace-pre-wrap text-sm", generated ? "text-fg" : "text-fg-muted")}>
            {cardText(card, stored, generated)}
          </p>
        </section>
      ))}
    </div>
  );
}
