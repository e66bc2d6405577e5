// The dialogs of a dashboard of card stacks: add a card as a new stack, add a
// card to a stack, reorder or remove a stack's cards, and delete a stack.
import { ArrowDown, ArrowUp, Trash2 } from "lucide-react";
import { Button } from "../button";
import { Modal } from "../modal";
import type { DashboardStack } from "./dashboard-layout";

export interface DashboardTemplate {
  templateId: string;
  title: string;
  description: string;
}

function TemplateList({
  templates,
  onChoose,
}: {
  templates: readonly DashboardTemplate[];
  onChoose(templateId: string): void;
}) {
  return (
    <ul className="space-y-1">
      {templates.map((template) => (
        <li key={template.templateId}>
          <button
            type="button"
            className="w-full rounded-lg border border-line px-3 py-2 text-left hover:border-accent hover:bg-surface-muted"
            onClick={() => onChoose(template.templateId)}
          >
            <span className="block text-sm font-medium text-fg">{template.title}</span>
            <span className="block text-xs text-fg-muted">{template.description}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}

export function AddCardDialog({
  open,
  templates,
  onChoose,
  onClose,
}: {
  open: boolean;
  templates: readonly DashboardTemplate[];
  onChoose(templateId: string): void;
  onClose(): void;
}) {
  return (
    <Modal title="Add Card" open={open} onClose={onClose}>
      <TemplateList templates={templates} onChoose={onChoose} />
    </Modal>
  );
}

const homeRotationText =
  "Add another card to this stack. When the stack has more than one card, it rotates using your Home card interval setting.";

export function AddToStackDialog({
  stack,
  templates,
  onChoose,
  onClose,
  text = homeRotationText,
}: {
  stack: DashboardStack | null;
  templates: readonly DashboardTemplate[];
  onChoose(templateId: string): void;
  onClose(): void;
  text?: string;
}) {
  const missing = templates.filter((template) => !stack?.cards.some((card) => card.templateId === template.templateId));
  return (
    <Modal title="Add to Card Stack" open={stack !== null} onClose={onClose}>
      <p className="mb-3 text-sm text-fg-muted">{text}</p>
      {missing.length === 0 ? (
        <p className="text-sm text-fg-muted">Every available card is already in this stack.</p>
      ) : (
        <TemplateList templates={missing} onChoose={onChoose} />
      )}
    </Modal>
  );
}

export function EditStackDialog({
  stack,
  describe,
  onRemove,
  onMove,
  onClose,
}: {
  stack: DashboardStack | null;
  describe(templateId: string): DashboardTemplate;
  onRemove(cardId: string): void;
  onMove(cardId: string, direction: "up" | "down"): void;
  onClose(): void;
}) {
  const cards = stack?.cards ?? [];
  const iconButton =
    "rounded-md p-1.5 text-fg-muted hover:bg-surface-muted hover:text-fg disabled:opacity-40 disabled:hover:bg-transparent";
  return (
    <Modal title="Edit Card Stack" open={stack !== null} onClose={onClose}>
      <p className="mb-3 text-sm text-fg-muted">
        Change the order of cards in this stack. The top item appears first in the rotation.
      </p>
      <ol className="space-y-1">
        {cards.map((card, index) => {
          const template = describe(card.templateId);
          return (
            <li key={card.id} className="flex items-center gap-2 rounded-lg border border-line px-3 py-2">
              <span className="min-w-0 flex-1">
                <span className="block text-sm font-medium text-fg">{`${index + 1}. ${template.title}`}</span>
                <span className="block text-xs text-fg-muted">{template.description}</span>
              </span>
              <button
                type="button"
                aria-label={`Remove ${template.title}`}
                className={iconButton}
                disabled={cards.length <= 1}
                onClick={() => onRemove(card.id)}
              >
                <Trash2 className="size-4" aria-hidden />
              </button>
              <button
                type="button"
                aria-label={`Move ${template.title} up`}
                className={iconButton}
                disabled={index === 0}
                onClick={() => onMove(card.id, "up")}
              >
                <ArrowUp className="size-4" aria-hidden />
              </button>
              <button
                type="button"
                aria-label={`Move ${template.title} down`}
                className={iconButton}
                disabled={index === cards.length - 1}
                onClick={() => onMove(card.id, "down")}
              >
                <ArrowDown className="size-4" aria-hidden />
              </button>
            </li>
          );
        })}
      </ol>
    </Modal>
  );
}

export function DeleteStackDialog({
  stack,
  onConfirm,
  onClose,
  overviewName = "workspace overview",
}: {
  stack: DashboardStack | null;
  onConfirm(): void;
  onClose(): void;
  overviewName?: string;
}) {
  return (
    <Modal title="Delete Card Stack" open={stack !== null} onClose={onClose}>
      <p className="text-sm text-fg">
        {`Are you sure you want to delete this card stack? This will remove all ${stack?.cards.length ?? 0} cards from the ${overviewName}.`}
      </p>
      <div className="mt-4 flex justify-end gap-2">
        <Button variant="secondary" onClick={onClose}>
          Cancel
        </Button>
        <Button className="bg-rose-600 hover:bg-rose-700" onClick={onConfirm}>
          Delete stack
        </Button>
      </div>
    </Modal>
  );
}
