// A question the user answers before an action that cannot be taken back
// lightly: the page's own dialog rather than the browser's, so it looks like
// the rest of the window and can be driven like any other part of the page.
import { useState } from "react";
import { Button, Modal } from "../../components";

export interface ConfirmRequest {
  title: string;
  message: string;
  confirmLabel: string;
}

// Ask with `confirm(request)`; the promise answers whether the user agreed.
export function useConfirmDialog() {
  const [pending, setPending] = useState<{ request: ConfirmRequest; answer: (ok: boolean) => void } | null>(null);
  const confirm = (request: ConfirmRequest) =>
    new Promise<boolean>((resolve) => setPending({ request, answer: resolve }));
  const settle = (ok: boolean) => {
    pending?.answer(ok);
    setPending(null);
  };
  const dialog = (
    <Modal title={pending?.request.title ?? ""} open={pending !== null} onClose={() => settle(false)}>
      <p className="text-sm text-fg-muted">{pending?.request.message}</p>
      <div className="mt-5 flex justify-end gap-2">
        <Button variant="secondary" onClick={() => settle(false)}>
          Cancel
        </Button>
        <Button className="bg-red-600 hover:bg-red-700" onClick={() => settle(true)}>
          {pending?.request.confirmLabel}
        </Button>
      </div>
    </Modal>
  );
  return { confirm, dialog };
}
