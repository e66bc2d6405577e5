// The SWOT page's quadrants, read off the built-in SWOT schema so the two can
// never disagree: each group is a quadrant (its hint the description), each
// child a field (its hint the helper); a field that is not required is an
// advanced one, the third and fourth of every quadrant.
import { swotTemplateSchema } from "../../data";

export interface SwotField {
  key: string;
  label: string;
  placeholder: string;
  helper: string;
  advanced: boolean;
}

export interface SwotQuadrant {
  key: string;
  label: string;
  description: string;
  fields: SwotField[];
}

export const swotQuadrants: readonly SwotQuadrant[] = swotTemplateSchema.sections.map((group) => ({
  key: group.key,
  label: group.label,
  description: group.hint,
  fields: (group.children ?? []).map((field) => ({
    key: field.key,
    label: field.label,
    placeholder: field.placeholder ?? "",
    helper: field.hint,
    advanced: !field.required,
  })),
}));
