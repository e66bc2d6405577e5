// The Danger Zone category: workspace storage and the uninstall wizard. Both
// act at once through their commands, so the header has no save buttons, and
// both exist only in the desktop shell.
import { Trash2 } from "lucide-react";
import { isDesktopShell } from "../../bridge";
import { Button, Card } from "../../components";
import { SectionHeader } from "./section-header";
import { StorageCard } from "./storage-card";
import { UninstallDialog } from "./uninstall-dialog";
import { useUninstallWizard } from "./use-uninstall-wizard";

const uninstallLines = [
  "Choose which components to remove (databases, settings, application).",
  "Review what will and will not be deleted, including custom storage paths.",
  "Follow platform-specific steps to finish removing the application.",
];

function UninstallCard() {
  const wizard = useUninstallWizard();
  return (
    <Card className="space-y-4 border-red-500/40">
      <div className="flex items-start gap-3">
        <Trash2 className="mt-0.5 size-5 text-red-600" aria-hidden />
        <div className="space-y-1">
          <h3 className="text-base font-semibold text-fg">Uninstall Tavorin</h3>
          <p className="text-sm text-fg-muted">
            Remove Tavorin from this computer with a guided uninstall wizard. You can delete default-location databases
            and application settings, then follow platform-specific steps to remove the app.
          </p>
        </div>
      </div>
      <ol className="list-decimal space-y-0.5 pl-5 text-sm text-fg-muted">
        {uninstallLines.map((line) => (
          <li key={line}>{line}</li>
        ))}
      </ol>
      <Button className="bg-red-600 hover:bg-red-700" onClick={() => void wizard.openWizard()}>
        Uninstall…
      </Button>
      <UninstallDialog wizard={wizard} />
    </Card>
  );
}

export function DangerZoneSection() {
  return (
    <div className="space-y-5">
      <SectionHeader
        title="Danger Zone"
        description="Manage where Tavorin stores workspace databases, relocate project data, or remove the application from this computer."
      />
      {isDesktopShell() && (
        <>
          <StorageCard />
          <UninstallCard />
        </>
      )}
    </div>
  );
}
