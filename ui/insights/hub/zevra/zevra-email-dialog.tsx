// "Zevra summary email": the delivery (recipients, the editable subject and
// body, send now, the recurring schedule) and the content options the draft
// is written from. Opening it writes the draft afresh from the stored options;
// "Regenerate draft" writes it from the options as they stand in the dialog.
import { useId, useState, type ReactNode } from "react";
import { Button, Modal, TextArea, TextInput, cx } from "../../../components";
import {
  draftOf,
  saveSchedule,
  sendNow,
  type ZevraContext,
  type ZevraDeliveryDeps,
  type ZevraOutcome,
} from "./zevra-delivery";
import {
  audienceOptions,
  cadenceOptions,
  intelScopeOptions,
  labelOf,
  lengthOptions,
  nextSendTime,
  objectiveOptions,
  outputFormatOptions,
  parseRecipients,
  sectionOptions,
  toneOptions,
  variationOptions,
  type ZevraEmailOptions,
  type ZevraEmailSchedule,
  type ZevraSection,
} from "./zevra-schedule";

export interface ZevraEmailDialogProps {
  open: boolean;
  record: ZevraEmailSchedule;
  context: ZevraContext;
  offline: boolean;
  deps: ZevraDeliveryDeps;
  onClose: () => void;
}

const selectClasses =
  "block h-9 w-full rounded-md border border-line bg-surface px-2 text-sm text-fg disabled:opacity-60";

function Choice<T extends string>({
  label,
  value,
  choices,
  onChange,
}: {
  label: string;
  value: T;
  choices: ReadonlyArray<readonly [T, string]>;
  onChange: (value: T) => void;
}) {
  const id = useId();
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-sm font-medium">
        {label}
      </label>
      <select id={id} className={selectClasses} value={value} onChange={(event) => onChange(event.target.value as T)}>
        {choices.map(([choice, text]) => (
          <option key={choice} value={choice}>
            {text}
          </option>
        ))}
      </select>
    </div>
  );
}

function Field({ label, children, id }: { label: string; children: ReactNode; id: string }) {
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-sm font-medium">
        {label}
      </label>
      {children}
    </div>
  );
}

const toneText = (tone: ZevraEmailOptions["tone"]) =>
  tone === "executive_brief" ? "Executive Brief" : tone.charAt(0).toUpperCase() + tone.slice(1);

export const outputLine = (options: ZevraEmailOptions) =>
  `Output: ${toneText(options.tone)} · ${labelOf(lengthOptions, options.length)} · ${labelOf(objectiveOptions, options.objective).toLowerCase()}-focused · ${labelOf(outputFormatOptions, options.outputFormat)}`;

const dateTimeText = (iso: string) => {
  const time = new Date(iso);
  return Number.isNaN(time.getTime())
    ? iso
    : time.toLocaleString("en-US", {
        month: "short",
        day: "numeric",
        year: "numeric",
        hour: "numeric",
        minute: "2-digit",
      });
};

// The form is born with each opening from the saved schedule and a fresh draft.
export function ZevraEmailDialog({ open, ...props }: ZevraEmailDialogProps) {
  return open ? <ZevraEmailForm {...props} /> : null;
}

function ZevraEmailForm({ record, context, offline, deps, onClose }: Omit<ZevraEmailDialogProps, "open">) {
  const ids = { recipients: useId(), subject: useId(), body: useId(), time: useId() };
  const [options, setOptions] = useState(record.options);
  const [recipientsText, setRecipientsText] = useState(record.recipients.join(", "));
  const [cadence, setCadence] = useState(record.cadence);
  const [sendTimeLocal, setSendTimeLocal] = useState(record.sendTimeLocal);
  const [enabled, setEnabled] = useState(record.enabled);
  const [draft] = useState(() => draftOf(record, context, deps.now()));
  const [subject, setSubject] = useState(draft.subject);
  const [body, setBody] = useState(draft.body);
  const [busy, setBusy] = useState(false);
  const [outcome, setOutcome] = useState<Pick<ZevraOutcome, "message" | "tone"> | null>(null);

  const prefs = (): ZevraEmailSchedule => ({
    ...record,
    options,
    recipients: parseRecipients(recipientsText),
    cadence,
    sendTimeLocal,
    enabled,
  });
  const set = <K extends keyof ZevraEmailOptions>(key: K, value: ZevraEmailOptions[K]) =>
    setOptions((current) => ({ ...current, [key]: value }));
  const toggleSection = (section: ZevraSection, on: boolean) =>
    setOptions((current) => ({
      ...current,
      sections: on
        ? sectionOptions.map(([id]) => id).filter((id) => id === section || current.sections.includes(id))
        : current.sections.filter((id) => id !== section),
    }));
  const act = async (action: typeof sendNow) => {
    if (offline || busy) return;
    setBusy(true);
    try {
      setOutcome(await action(prefs(), { subject, body }, context, deps));
    } finally {
      setBusy(false);
    }
  };
  const regenerate = () => {
    const draft = draftOf(prefs(), context, deps.now());
    setSubject(draft.subject);
    setBody(draft.body);
  };
  const nextText =
    record.enabled && record.nextSendAt
      ? dateTimeText(record.nextSendAt)
      : enabled
        ? dateTimeText(nextSendTime(cadence, sendTimeLocal, deps.now()).toISOString())
        : "Not scheduled";

  return (
    <Modal
      title="Zevra summary email"
      open
      onClose={() => {
        if (!busy) onClose();
      }}
      busy={busy}
      wide
    >
      <div className="grid gap-6 md:grid-cols-2">
        <section aria-label="Delivery" className="space-y-3">
          <h3 className="text-sm font-semibold uppercase text-fg-subtle">Delivery</h3>
          {offline && (
            <p role="status" className="text-sm text-amber-700 dark:text-amber-300">
              Zevra email actions are unavailable while offline.
            </p>
          )}
          <Field label="Recipients" id={ids.recipients}>
            <TextInput
              id={ids.recipients}
              value={recipientsText}
              onChange={(event) => setRecipientsText(event.target.value)}
            />
            <p className="text-xs text-fg-muted">Up to 10 recipients (comma-separated).</p>
          </Field>
          <Field label="Subject" id={ids.subject}>
            <TextInput id={ids.subject} value={subject} onChange={(event) => setSubject(event.target.value)} />
          </Field>
          <Field label="Body" id={ids.body}>
            <TextArea
              id={ids.body}
              className="min-h-64 font-mono text-xs"
              value={body}
              onChange={(event) => setBody(event.target.value)}
            />
          </Field>
          <div className="flex flex-wrap gap-2">
            <Button disabled={offline || busy} onClick={() => void act(sendNow)}>
              Send now
            </Button>
            <Button variant="secondary" disabled={offline || busy} onClick={() => void act(saveSchedule)}>
              Save schedule
            </Button>
          </div>
          {outcome?.message && (
            <p
              role={outcome.tone === "error" ? "alert" : "status"}
              className={cx("text-sm", outcome.tone === "error" && "text-red-700 dark:text-red-300")}
            >
              {outcome.message}
            </p>
          )}
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={enabled} onChange={(event) => setEnabled(event.target.checked)} /> Enable
            recurring sends
          </label>
          <div className="grid grid-cols-2 gap-2">
            <Choice label="Cadence" value={cadence} choices={cadenceOptions} onChange={setCadence} />
            <Field label="Send time" id={ids.time}>
              <TextInput
                id={ids.time}
                type="time"
                value={sendTimeLocal}
                onChange={(event) => setSendTimeLocal(event.target.value)}
              />
            </Field>
          </div>
          <p className="text-xs text-fg-muted">
            Next scheduled send: <span className="font-medium">{nextText}</span>
          </p>
        </section>
        <section aria-label="Content options" className="space-y-3">
          <h3 className="text-sm font-semibold uppercase text-fg-subtle">Content options</h3>
          <div className="grid grid-cols-2 gap-2">
            <Choice
              label="Objective"
              value={options.objective}
              choices={objectiveOptions}
              onChange={(value) => set("objective", value)}
            />
            <Choice
              label="Audience"
              value={options.audience}
              choices={audienceOptions}
              onChange={(value) => set("audience", value)}
            />
            <Choice
              label="Length"
              value={options.length}
              choices={lengthOptions}
              onChange={(value) => set("length", value)}
            />
            <Choice label="Tone" value={options.tone} choices={toneOptions} onChange={(value) => set("tone", value)} />
            <Choice
              label="Variation"
              value={options.variation}
              choices={variationOptions}
              onChange={(value) => set("variation", value)}
            />
            <Choice
              label="Output format"
              value={options.outputFormat}
              choices={outputFormatOptions}
              onChange={(value) => set("outputFormat", value)}
            />
          </div>
          <fieldset className="space-y-1">
            <legend className="text-sm font-medium">Sections</legend>
            {sectionOptions.map(([section, label]) => (
              <label key={section} className="flex items-center gap-2 text-sm">
                <input
                  type="checkbox"
                  checked={options.sections.includes(section)}
                  onChange={(event) => toggleSection(section, event.target.checked)}
                />{" "}
                {label}
              </label>
            ))}
          </fieldset>
          {options.sections.includes("intel") && (
            <Choice
              label="Intel scope"
              value={options.intelScope}
              choices={intelScopeOptions}
              onChange={(value) => set("intelScope", value)}
            />
          )}
          {(
            [
              ["includeExecutiveSummary", "Include Executive Summary"],
              ["highlightKeyInsights", "Highlight Key Insights"],
              ["allowEmojis", "Allow Emojis"],
            ] as const
          ).map(([key, label]) => (
            <label key={key} className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={options[key]} onChange={(event) => set(key, event.target.checked)} />{" "}
              {label}
            </label>
          ))}
          <Button variant="secondary" onClick={regenerate}>
            Regenerate draft
          </Button>
          <p className="text-xs text-fg-muted">{outputLine(options)}</p>
        </section>
      </div>
    </Modal>
  );
}
