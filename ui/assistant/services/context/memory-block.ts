// The one-line project memory every project send starts with: the project's
// name, its objective and its two most important open tasks.
import type { FrameworkBundle, Project, ScqaEntry, Task } from "../../../data";
import { cutText } from "../text-cut";
import { openTasksByPriority } from "./artifact-blocks";
import type { ContextBlock } from "./context-types";
import { matchingSections, scqaFieldText, scqaSelectorFields } from "./planning-blocks";

function objectiveOf(
  project: Project,
  frameworks: readonly FrameworkBundle[],
  scqaEntries: readonly ScqaEntry[],
): string {
  for (const bundle of frameworks) {
    const section = matchingSections(bundle, "objective")[0];
    if (section) return cutText(section.content, 220);
  }
  for (const entry of scqaEntries) {
    for (const field of scqaSelectorFields.objective!) {
      const value = scqaFieldText(entry, field);
      if (value) return cutText(value, 220);
    }
  }
  return project.description.trim();
}

export function projectMemoryBlock(
  project: Project,
  frameworks: readonly FrameworkBundle[],
  scqaEntries: readonly ScqaEntry[],
  tasks: readonly Task[],
): ContextBlock {
  const objective = objectiveOf(project, frameworks, scqaEntries);
  const priorities = openTasksByPriority(tasks)
    .slice(0, 2)
    .map((task) => task.title.trim())
    .filter(Boolean);
  const parts = [`Project ${project.name}.`];
  if (objective) parts.push(`Objective: ${cutText(objective, 120)}`);
  if (priorities.length) parts.push(`Top priorities: ${cutText(priorities.join("; "), 96)}`);
  return { source: "memory", title: "Project Memory", content: cutText(parts.join(" "), 180) };
}
