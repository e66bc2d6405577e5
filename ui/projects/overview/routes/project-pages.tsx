// A project's page: the overview header with its buttons and section links,
// the momentum header and missions of a momentum project, and the overview
// dashboard. Loaded when first shown, as the pages of other parts are.
import { useCallback, useState } from "react";
import { Inbox, Pencil, Plus } from "lucide-react";
import { Button, Modal, cx, readProjectAppearance, ProjectIcon } from "../../../components";
import type { Project } from "../../../data";
import { MissionsPanel, ProjectMomentumHeader, ReportInboxCard, useReportInbox } from "../../../momentum";
import { useRouteProject, useShellNavigate, openProjectSection } from "../../../routing";
import { ProjectEditDialog } from "../components/project-edit-dialog";
import { ProjectOverviewDashboard } from "../components/project-overview-dashboard";
import { useProjectDataActions } from "../components/project-data-actions";
import { useProjectOverviewData } from "../hooks/use-project-overview-data";
import { isProjectSectionBuilt, projectSectionLinks } from "../services/project-sections";

const defaultDescription =
  "Use this overview to get a quick read on strategy, knowledge, artifacts, and emerging insights before diving into a workspace.";

function ReportInboxButton({ projectId, onOpen }: { projectId: string; onOpen(): void }) {
  const deliveries = useReportInbox(projectId).data ?? [];
  const unread = deliveries.some((delivery) => !delivery.readAt);
  return (
    <Button variant="secondary" onClick={onOpen} aria-label={`Report Inbox (${deliveries.length})`}>
      <Inbox className="size-4" aria-hidden />
      Report Inbox
      <span
        className={cx(
          "rounded-full px-1.5 text-[11px] font-semibold tabular-nums",
          unread ? "bg-accent text-white" : "bg-surface-muted text-fg-muted",
        )}
      >
        {deliveries.length}
      </span>
    </Button>
  );
}

function SectionLinks({ project }: { project: Project }) {
  const navigate = useShellNavigate();
  const links = projectSectionLinks.filter((link) => isProjectSectionBuilt(link.section));
  if (links.length === 0) return null;
  return (
    <nav aria-label="Project sections" data-tour-id="project-overview-links" className="flex flex-wrap gap-2">
      {links.map((link) => (
        <a
          key={link.section}
          href={`/projects/${project.id}/${link.section}`}
          className="rounded-lg border border-line px-3 py-1.5 text-sm font-medium text-fg hover:border-accent hover:bg-surface-muted"
          onClick={(event) => {
            event.preventDefault();
            openProjectSection(navigate, project.id, link.section);
          }}
        >
          {link.label}
        </a>
      ))}
    </nav>
  );
}

export function ProjectOverview({ project }: { project: Project }) {
  const data = useProjectOverviewData(project);
  const [editOpen, setEditOpen] = useState(false);
  const [addOpen, setAddOpen] = useState(false);
  const [inboxOpen, setInboxOpen] = useState(false);
  // A restore rewrites the layout in browser storage; a new key remounts the dashboard to read it.
  const [layoutGeneration, setLayoutGeneration] = useState(0);
  const reloadLayout = useCallback(() => setLayoutGeneration((generation) => generation + 1), []);
  const transfer = useProjectDataActions(project, reloadLayout);
  const appearance = readProjectAppearance(project.metadata);
  const momentum = project.experienceMode === "momentum";
  return (
    <div className="flex flex-col gap-5 pb-8 pt-6">
      <header className="flex flex-wrap items-start gap-4">
        <ProjectIcon
          icon={appearance.icon}
          color={appearance.color}
          effect={appearance.effect}
          size="lg"
          label={project.name}
        />
        <div className="min-w-0 flex-1 space-y-1">
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Project Overview</p>
          <h1 className="truncate text-2xl font-semibold text-fg">{project.name}</h1>
          <p className="text-sm whitespace-pre-line text-fg-muted">
            {project.description.trim() || defaultDescription}
          </p>
        </div>
        <div className="flex flex-wrap gap-2">
          <Button variant="secondary" disabled={transfer.busy} onClick={() => setEditOpen(true)}>
            <Pencil className="size-4" aria-hidden />
            Edit Project
          </Button>
          {transfer.buttons}
          {momentum && <ReportInboxButton projectId={project.id} onOpen={() => setInboxOpen(true)} />}
          <Button disabled={transfer.busy} onClick={() => setAddOpen(true)}>
            <Plus className="size-4" aria-hidden />
            Add Card
          </Button>
        </div>
      </header>
      {transfer.rest}
      <SectionLinks project={project} />
      {momentum && (
        <>
          <ProjectMomentumHeader projectId={project.id} />
          <MissionsPanel projectId={project.id} />
        </>
      )}
      <ProjectOverviewDashboard
        key={`${project.id}:${layoutGeneration}`}
        data={data}
        addOpen={addOpen}
        onAddOpenChange={setAddOpen}
        onEditProject={() => setEditOpen(true)}
      />
      <ProjectEditDialog project={project} open={editOpen} onClose={() => setEditOpen(false)} />
      <Modal title="Report Inbox" open={inboxOpen} onClose={() => setInboxOpen(false)}>
        <ReportInboxCard projectId={project.id} layout="split" embedded />
      </Modal>
    </div>
  );
}

// The page at "/projects/$projectId", reading the project by its id.
export function ProjectDetailPage({ projectId }: { projectId: string }) {
  const project = useRouteProject(projectId);
  return <ProjectOverview key={project.id} project={project} />;
}
