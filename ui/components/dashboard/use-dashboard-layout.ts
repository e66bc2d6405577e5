// A dashboard's layout as page state: read once from local storage, written
// back on the first render and after every change that alters it.
import { useCallback, useEffect, useState } from "react";
import {
  readDashboardLayout,
  sameDashboardLayout,
  writeDashboardLayout,
  type DashboardLayoutConfig,
  type DashboardStack,
} from "./dashboard-layout";

export interface DashboardLayoutState {
  layout: DashboardStack[];
  setLayout(update: (current: DashboardStack[]) => DashboardStack[]): void;
}

export function useDashboardLayout(config: DashboardLayoutConfig): DashboardLayoutState {
  const [layout, setState] = useState(() => readDashboardLayout(config));
  useEffect(() => {
    writeDashboardLayout(config, layout);
  }, [config, layout]);
  const setLayout = useCallback((update: (current: DashboardStack[]) => DashboardStack[]) => {
    setState((current) => {
      const next = update(current);
      return sameDashboardLayout(current, next) ? current : next;
    });
  }, []);
  return { layout, setLayout };
}
