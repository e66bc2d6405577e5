// Pages outside any project clear the active project and name their view.
import { useEffect } from "react";
import { useAppStore, type ActiveView } from "../../stores";

export function usePageView(view: ActiveView): void {
  const setActiveProjectId = useAppStore((state) => state.setActiveProjectId);
  const setActiveView = useAppStore((state) => state.setActiveView);
  useEffect(() => {
    setActiveProjectId(null);
    setActiveView(view);
  }, [setActiveProjectId, setActiveView, view]);
}
