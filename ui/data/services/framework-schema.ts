// Walks over a template's tree of groups and fields. Every creation, listing,
// prompt and narrative that goes through a template's fields uses the order of
// `flattenSectionFields`: depth first, in document order, groups left out.
import type { FrameworkSectionDefinition } from "../types/records";

export function isGroupSection(definition: FrameworkSectionDefinition): boolean {
  return definition.type === "group";
}

export function flattenSectionFields(definitions: readonly FrameworkSectionDefinition[]): FrameworkSectionDefinition[] {
  const fields: FrameworkSectionDefinition[] = [];
  const walk = (level: readonly FrameworkSectionDefinition[]) => {
    for (const definition of level) {
      if (isGroupSection(definition)) walk(definition.children ?? []);
      else fields.push(definition);
    }
  };
  walk(definitions);
  return fields;
}

// The definitions from the top level down to the first one (depth first) with
// the key, or null.
export function findSectionPath(
  definitions: readonly FrameworkSectionDefinition[],
  key: string,
): FrameworkSectionDefinition[] | null {
  for (const definition of definitions) {
    if (definition.key === key) return [definition];
    const below = findSectionPath(definition.children ?? [], key);
    if (below) return [definition, ...below];
  }
  return null;
}

// "Execution / Commander's Intent / Purpose", or "" for an unknown key.
export function sectionPathLabel(definitions: readonly FrameworkSectionDefinition[], key: string): string {
  return (
    findSectionPath(definitions, key)
      ?.map((definition) => definition.label)
      .join(" / ") ?? ""
  );
}
