// How a framework is named: its custom name with the template's name, and the
// limit on custom names.
import type { ProjectFramework } from "./planning-types";

export const frameworkTitleLimit = 50;
export const frameworkTitleTooLong = `Custom framework names must be ${frameworkTitleLimit} characters or fewer.`;

export interface FrameworkNameParts {
  templateName: string;
  customName?: string | null;
}

// The template name when the custom name is blank or the template's own name,
// else "Launch plan (SWOT Analysis)".
export function frameworkDisplayName(framework: ProjectFramework | FrameworkNameParts): string {
  const parts: FrameworkNameParts =
    "instance" in framework
      ? { templateName: framework.template.name, customName: framework.instance.title }
      : framework;
  const customName = (parts.customName ?? "").trim();
  if (!customName || customName === parts.templateName) return parts.templateName;
  return `${customName} (${parts.templateName})`;
}

// The trimmed name; lengths count UTF-16 code units.
export function normalizeFrameworkTitle(name: string | null | undefined): string {
  const trimmed = (name ?? "").trim();
  if (trimmed.length > frameworkTitleLimit) throw new Error(frameworkTitleTooLong);
  return trimmed;
}
