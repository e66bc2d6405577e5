// The start page of the application. Until the home page's own panels are
// built it says plainly that the workspace is ready.
import { useEffect } from "react";
import { EmptyStateCard } from "../../components";
import { useAppStore } from "../store/app-store";

export function HomeRoute() {
  const setActiveProjectId = useAppStore((state) => state.setActiveProjectId);
  const setActiveView = useAppStore((state) => state.setActiveView);
  useEffect(() => {
    setActiveProjectId(null);
    setActiveView("home");
  }, [setActiveProjectId, setActiveView]);

  return (
    <div className="mx-auto flex max-w-3xl flex-col gap-6 pt-8">
      <h1 className="text-2xl font-semibold text-fg">Home</h1>
      <EmptyStateCard title="Your workspace is ready" description="The workspace database is set up on this device. Projects you create appear in the sidebar." />
    </div>
  );
}
