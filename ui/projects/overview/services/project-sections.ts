// The work sections of a project page and which of them have their page yet.
// A section joins `builtProjectSections` together with its page; until then
// the overview offers no link or button that leads to it.
export type ProjectWorkSection = "planning" | "knowledge" | "actions" | "insights";

export const projectSectionLinks: readonly { section: ProjectWorkSection; label: string }[] = [
  { section: "planning", label: "Strategy" },
  { section: "knowledge", label: "Knowledge Base" },
  { section: "actions", label: "Artifacts" },
  { section: "insights", label: "Insights" },
];

export const builtProjectSections: ReadonlySet<ProjectWorkSection> = new Set<ProjectWorkSection>([
  "planning",
  "knowledge",
  "actions",
]);

export const isProjectSectionBuilt = (section: ProjectWorkSection) => builtProjectSections.has(section);
