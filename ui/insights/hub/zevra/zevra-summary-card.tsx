// The hub's "Zevra Summary" card: a plain-text status e-mail over the chosen
// projects, sent now or on a recurring schedule by the hosted service. Each
// time the card is shown while signed in and online, the schedule is checked
// and moved on (see zevra-delivery).
import { useEffect, useMemo, useRef, useState } from "react";
import { Button, showToast } from "../../../components";
import { useStoredText, type Project, type Task } from "../../../data";
import { HubCardFrame } from "../hub-card-frame";
import { runZevraCheck, type ZevraCommands, type ZevraContext, type ZevraDeliveryDeps } from "./zevra-delivery";
import { ZevraEmailDialog } from "./zevra-email-dialog";
import { ZevraProjectDialog } from "./zevra-project-dialog";
import {
  effectiveProjectIds,
  loadZevraSchedule,
  saveZevraSchedule,
  withCurrentSelection,
  zevraScheduleKey,
} from "./zevra-schedule";

export interface ZevraAccount {
  signedIn: boolean;
  email: string | null;
  offline: boolean;
}

export interface ZevraSummaryCardProps {
  projects: readonly Project[];
  // Every task of every project, or null while they load.
  tasks: readonly Task[] | null;
  account: ZevraAccount;
  commands: ZevraCommands;
  now?: () => Date;
}

const nextSendText = (iso: string) => {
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

export function ZevraSummaryCard({
  projects,
  tasks,
  account,
  commands,
  now = () => new Date(),
}: ZevraSummaryCardProps) {
  const storedText = useStoredText(zevraScheduleKey);
  const record = useMemo(() => loadZevraSchedule(), [storedText]); // eslint-disable-line react-hooks/exhaustive-deps
  const [dialog, setDialog] = useState<"projects" | "email" | null>(null);
  const context: ZevraContext = useMemo(() => ({ projects, tasks: tasks ?? [] }), [projects, tasks]);
  const deps: ZevraDeliveryDeps = { commands, save: saveZevraSchedule, now };
  const projectIds = projects.map((project) => project.id);
  const projectKey = projectIds.join("\n");
  const selected = effectiveProjectIds(record, projectIds);
  const usable = account.signedIn && !account.offline;

  // The project list and the account's e-mail shape the stored selection and
  // the first recipient.
  useEffect(() => {
    const current = loadZevraSchedule();
    let next = withCurrentSelection(current, projectIds);
    if (account.email && next.recipients.length === 0) next = { ...next, recipients: [account.email] };
    if (JSON.stringify(next) !== JSON.stringify(current)) saveZevraSchedule(next);
  }, [projectKey, account.email]); // eslint-disable-line react-hooks/exhaustive-deps

  // The automatic check, once per showing of the card, when the work has loaded.
  const checked = useRef(false);
  const latestDeps = useRef(deps);
  latestDeps.current = deps;
  useEffect(() => {
    if (checked.current || !usable || tasks === null) return;
    checked.current = true;
    void runZevraCheck(loadZevraSchedule, context, latestDeps.current).then((outcome) => {
      if (outcome.message) showToast("Zevra summary", outcome.message, outcome.tone);
    });
  }, [usable, tasks, context]);

  return (
    <HubCardFrame
      eyebrow="Zevra"
      title="Zevra summary"
      subtitle="Consolidated project summaries by email"
      footer={
        record.enabled && record.nextSendAt ? (
          <span>
            Next send <span className="font-medium">{nextSendText(record.nextSendAt)}</span>
          </span>
        ) : (
          <span className="text-fg-muted">Configure recurring summary emails</span>
        )
      }
    >
      <p className="text-sm font-medium">
        {projects.length === 0 ? "No projects" : `${selected.length} of ${projects.length} projects`}
      </p>
      <p className="text-sm text-fg-muted">
        Generate a multi-project summary from Zivezed context. When more than one project is selected, one consolidated
        email is sent per schedule window.
      </p>
      <div className="flex flex-wrap gap-2">
        <Button variant="secondary" disabled={projects.length === 0} onClick={() => setDialog("projects")}>
          Select projects
        </Button>
        <Button disabled={!usable || selected.length === 0 || tasks === null} onClick={() => setDialog("email")}>
          Email settings
        </Button>
      </div>
      <ZevraProjectDialog
        open={dialog === "projects"}
        projects={projects}
        selectedIds={selected}
        onClose={() => setDialog(null)}
        onSave={(ids, explicit) => {
          saveZevraSchedule({ ...loadZevraSchedule(), selectedProjectIds: ids, explicitProjectSelection: explicit });
          setDialog(null);
        }}
      />
      <ZevraEmailDialog
        open={dialog === "email"}
        record={record}
        context={context}
        offline={account.offline}
        deps={deps}
        onClose={() => setDialog(null)}
      />
    </HubCardFrame>
  );
}
