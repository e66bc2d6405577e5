// An empty thread's overview of how the next send will run.
import type { ChatFlowLane } from "../services/composer/chat-flow";

export function ChatFlow({ lanes }: { lanes: readonly ChatFlowLane[] }) {
  return (
    <section aria-label="Chat Flow" className="mx-auto max-w-4xl space-y-4 py-6">
      <header className="space-y-1 text-center">
        <h2 className="text-lg font-semibold text-fg">Chat Flow</h2>
        <p className="text-sm text-fg-muted">Tune the response below by reviewing settings before you send.</p>
      </header>
      <div className="grid gap-3 md:grid-cols-3">
        {lanes.map((lane) => (
          <div
            key={lane.title}
            role="group"
            aria-label={lane.title}
            className="space-y-2 rounded-lg bg-surface-muted/50 p-3"
          >
            <h3 className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">{lane.title}</h3>
            {lane.cards.map((card) => (
              <article
                key={card.title}
                data-flow-card={card.title}
                className="space-y-1 rounded border border-line bg-surface p-3 text-sm"
              >
                <h4 className="font-medium text-fg">{card.title}</h4>
                <p className="break-words text-fg-muted">{card.text}</p>
                {card.bullets.length > 0 && (
                  <ul className="list-disc space-y-0.5 pl-4 text-xs text-fg-muted">
                    {card.bullets.map((bullet) => (
                      <li key={bullet}>{bullet}</li>
                    ))}
                  </ul>
                )}
              </article>
            ))}
          </div>
        ))}
      </div>
    </section>
  );
}
