// The report inbox: the reports written from local project data, newest
// first, each marked new until it is read. Cards show the eight newest; the
// split layout lists all beside the one selected.
import { useState } from "react";
import { Button, cx } from "../../components";
import { useMarkReportRead, useReportInbox } from "../hooks/progression-queries";
import type { ReportDelivery } from "../types";

const kindLabel = (kind: string) => kind.replace(/_/g, " ");
const generatedFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

function ReadState({ delivery }: { delivery: ReportDelivery }) {
  return delivery.readAt ? (
    <span className="text-[0.6875rem] text-fg-subtle">Read</span>
  ) : (
    <span className="text-[0.6875rem] font-semibold text-accent">New</span>
  );
}

export function ReportInboxCard({
  projectId,
  layout = "cards",
  embedded = false,
}: {
  projectId?: string | null;
  layout?: "cards" | "split";
  embedded?: boolean;
}) {
  const inbox = useReportInbox(projectId);
  const markRead = useMarkReportRead();
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const deliveries = inbox.data ?? [];
  const unread = deliveries.filter((delivery) => !delivery.readAt).length;
  const markButton = (delivery: ReportDelivery) =>
    !delivery.readAt && (
      <Button
        variant="secondary"
        className="h-7 px-2 text-xs"
        disabled={markRead.isPending}
        onClick={() => markRead.mutate(delivery.id)}
      >
        Mark read
      </Button>
    );

  let body;
  if (inbox.isPending && inbox.fetchStatus !== "idle")
    body = <p className="text-xs text-fg-muted">Loading reports...</p>;
  else if (deliveries.length === 0)
    body = <p className="text-xs text-fg-muted">Unlock summary and digest rewards to start building an inbox here.</p>;
  else if (layout === "cards") {
    body = (
      <ul className="flex flex-col gap-2">
        {deliveries.slice(0, 8).map((delivery) => (
          <li key={delivery.id} className="flex flex-col gap-1 rounded-lg border border-line p-3">
            <span className="flex items-center gap-2">
              <span className="flex-1 text-sm font-semibold text-fg">{delivery.title}</span>
              <ReadState delivery={delivery} />
            </span>
            <span className="text-[0.6875rem] text-fg-subtle capitalize">{kindLabel(delivery.reportKind)}</span>
            <span className="text-xs text-fg-muted">{delivery.summary}</span>
            <span className="self-end">{markButton(delivery)}</span>
          </li>
        ))}
      </ul>
    );
  } else {
    const selected = deliveries.find((delivery) => delivery.id === selectedId) ?? deliveries[0]!;
    body = (
      <div className="grid min-h-64 grid-cols-[minmax(0,14rem)_1fr] gap-3">
        <ul className="flex max-h-96 flex-col gap-1 overflow-y-auto">
          {deliveries.map((delivery) => (
            <li key={delivery.id}>
              <button
                type="button"
                aria-pressed={delivery.id === selected.id}
                className={cx(
                  "flex w-full flex-col rounded-md px-2 py-1.5 text-left",
                  delivery.id === selected.id ? "bg-accent/10" : "hover:bg-surface-muted",
                )}
                onClick={() => setSelectedId(delivery.id)}
              >
                <span className="text-sm font-medium text-fg">{delivery.title}</span>
                <span className="flex gap-2 text-[0.6875rem] text-fg-subtle capitalize">
                  {kindLabel(delivery.reportKind)} <ReadState delivery={delivery} />
                </span>
              </button>
            </li>
          ))}
        </ul>
        <article className="flex flex-col gap-2">
          <h3 className="text-base font-semibold text-fg">{selected.title}</h3>
          <p className="flex gap-2 text-xs text-fg-subtle">
            <span className="capitalize">{kindLabel(selected.reportKind)}</span>
            <ReadState delivery={selected} />
            <span>{generatedFormat.format(new Date(selected.generatedAt))}</span>
          </p>
          <p className="text-sm whitespace-pre-line text-fg">{selected.summary}</p>
          <span>{markButton(selected)}</span>
        </article>
      </div>
    );
  }
  return (
    <section
      aria-label="Report Inbox"
      className={cx("flex flex-col gap-3", !embedded && "rounded-xl border border-line bg-surface p-4")}
    >
      <header className="flex flex-col gap-0.5">
        <h2 className="text-base font-semibold text-fg">Report Inbox</h2>
        <p className="text-xs text-fg-muted">
          Deterministic, in-app momentum reports generated from your local project data.
        </p>
        <p className="text-xs text-fg-subtle">
          {unread} new • {deliveries.length} total
        </p>
      </header>
      {body}
    </section>
  );
}
