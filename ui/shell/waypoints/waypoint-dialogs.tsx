// The waypoints' dialogs: confirming a folder deletion or a removal, and the
// folder's icon and colour.
import { useState } from "react";
import { Button, Modal, ProjectColorPicker, ProjectIconPicker } from "../../components";
import { useAppearanceUnlocks } from "../../momentum";

export interface ConfirmRequest {
  title: string;
  message: string;
  confirmLabel: string;
  runningLabel: string;
  run: () => Promise<void>;
}

// Cannot be dismissed while its action runs.
export function ConfirmDialog({ request, onDone }: { request: ConfirmRequest | null; onDone: () => void }) {
  const [running, setRunning] = useState(false);
  if (!request) return null;
  const close = () => !running && onDone();
  const confirm = async () => {
    setRunning(true);
    try {
      await request.run();
    } finally {
      setRunning(false);
      onDone();
    }
  };
  return (
    <Modal title={request.title} open onClose={close}>
      <p className="text-sm text-fg-muted">{request.message}</p>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="secondary" disabled={running} onClick={close}>
          Cancel
        </Button>
        <Button className="bg-rose-600 hover:bg-rose-700" disabled={running} onClick={() => void confirm()}>
          {running ? request.runningLabel : request.confirmLabel}
        </Button>
      </div>
    </Modal>
  );
}

export function FolderAppearanceDialog({
  folder,
  onChange,
  onClose,
}: {
  folder: { icon: string; color: string } | null;
  onChange: (changes: { icon?: string; color?: string }) => void;
  onClose: () => void;
}) {
  const unlocks = useAppearanceUnlocks();
  if (!folder) return null;
  return (
    <Modal title="Folder appearance" open onClose={onClose} contentClassName="space-y-4">
      <section className="space-y-2">
        <h3 className="text-sm font-semibold">Icon</h3>
        <ProjectIconPicker
          unlocked={unlocks.unlockedIconIds}
          selected={folder.icon}
          showLevelBadges={false}
          onSelect={(icon) => onChange({ icon })}
        />
      </section>
      <section className="space-y-2">
        <h3 className="text-sm font-semibold">Color</h3>
        <ProjectColorPicker
          unlocked={unlocks.unlockedColorIds}
          selected={folder.color}
          showLevelBadges={false}
          onSelect={(color) => onChange({ color })}
        />
      </section>
    </Modal>
  );
}
