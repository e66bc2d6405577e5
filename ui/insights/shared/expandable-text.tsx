// A note's text cut to a few lines on its card, with a button that opens the
// whole text in a dialog of its own.
import { useState } from "react";
import { Modal } from "../../components";

export interface ExpandableTextProps {
  text: string;
  // The button's label ("Expand", "View full") and the dialog's title.
  action: string;
  dialogTitle: string;
  // Says which text the button opens, for a reader that hears only the button.
  actionLabel: string;
}

export function ExpandableText({ text, action, dialogTitle, actionLabel }: ExpandableTextProps) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <p className="mt-1 line-clamp-4 whitespace-pre-wrap text-sm">{text}</p>
      <button
        type="button"
        aria-label={actionLabel}
        className="mt-1 text-xs font-medium text-accent hover:underline"
        onClick={() => setOpen(true)}
      >
        {action}
      </button>
      <Modal title={dialogTitle} open={open} onClose={() => setOpen(false)}>
        <p className="whitespace-pre-wrap text-sm leading-relaxed">{text}</p>
      </Modal>
    </>
  );
}
