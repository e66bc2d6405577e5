// A framework stored as section records, as the framework pages edit it: the
// section texts by key, and a save that stores each changed section in turn.
import { useCallback, useMemo } from "react";
import { useProjectFramework, useSaveFrameworkSection } from "../../../workspace/planning/use-frameworks";
import type { Drafts } from "./use-framework-workflow";

export function useSectionDrafts(projectId: string, frameworkId: string) {
  const framework = useProjectFramework(projectId, frameworkId);
  const saveSection = useSaveFrameworkSection(projectId, frameworkId);
  const sections = framework.data?.sections;
  const stored = useMemo(
    () => (sections ? Object.fromEntries(sections.map((section) => [section.sectionKey, section.content])) : undefined),
    [sections],
  );
  const save = useCallback(
    async (draft: Drafts, changed: string[]) => {
      for (const key of changed) {
        const section = sections?.find((entry) => entry.sectionKey === key);
        if (section) await saveSection.mutateAsync({ sectionId: section.id, content: draft[key] ?? "" });
      }
    },
    [sections, saveSection],
  );
  return { framework, stored, save };
}
