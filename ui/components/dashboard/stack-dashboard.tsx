// A dashboard of card stacks with its four stack dialogs: the grid, Add Card
// (a new stack), Add to Stack, Edit Stack (remove and reorder cards) and
// Delete Stack. The layout is read from and kept under the config's storage
// key; the cards come from the page's catalogue. A stack keeps at least one
// card, and a card already in a stack is not added again. Each customisation
// is reported to the momentum mode, never awaited.
import { useCallback, useMemo, useState, type ReactNode } from "react";
import {
  AddCardDialog,
  AddToStackDialog,
  DeleteStackDialog,
  EditStackDialog,
  type DashboardTemplate,
} from "./dashboard-dialogs";
import { DashboardGrid } from "./dashboard-grid";
import {
  createDashboardCardId,
  createDashboardStackId,
  dashboardSizeLimits,
  moveDashboardCard,
  type DashboardLayoutConfig,
  type DashboardStack,
} from "./dashboard-layout";
import { dashboardReporter, type DashboardReporter, type DashboardScope } from "./dashboard-reports";
import { useDashboardLayout, type DashboardLayoutState } from "./use-dashboard-layout";

export interface StackDashboardProps {
  config: DashboardLayoutConfig;
  templates: readonly DashboardTemplate[];
  describe(templateId: string): DashboardTemplate;
  scope: DashboardScope;
  columns: number;
  addOpen: boolean;
  onAddOpenChange(open: boolean): void;
  renderStack(stack: DashboardStack): ReactNode;
  // What an empty dashboard shows, given the layout's setter and the reporter.
  renderEmpty(setLayout: DashboardLayoutState["setLayout"], report: DashboardReporter): ReactNode;
  onStackAdded?(templateId: string): void;
  addToStackText?: string;
  overviewName?: string;
  tourId?: string;
}

export function StackDashboard(props: StackDashboardProps) {
  const { config, templates, describe, scope, columns, addOpen, onAddOpenChange, renderStack } = props;
  const { layout, setLayout } = useDashboardLayout(config);
  const [addingTo, setAddingTo] = useState<string | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const stackById = (id: string | null) => layout.find((stack) => stack.id === id) ?? null;
  // A new scope object on every render names the same dashboard.
  const scopeProjectId = scope.kind === "project" ? scope.projectId : null;
  const report = useMemo(
    () =>
      dashboardReporter(scopeProjectId === null ? { kind: "home" } : { kind: "project", projectId: scopeProjectId }),
    [scopeProjectId],
  );
  const limits = config.sizeLimits ?? dashboardSizeLimits;
  const newCard = (templateId: string) => ({ id: createDashboardCardId(config, templateId), templateId });

  const addStack = (templateId: string) => {
    setLayout((current) => [
      ...current,
      {
        id: createDashboardStackId(config),
        columnSpan: limits.defaultColumnSpan,
        rowSpan: limits.defaultRowSpan,
        cards: [newCard(templateId)],
      },
    ]);
    report("dashboard_stack_created", "stack", [templateId], ["stack", templateId], templateId);
    onAddOpenChange(false);
    props.onStackAdded?.(templateId);
  };
  const addToStack = (stackId: string, templateId: string) => {
    const stack = stackById(stackId);
    setAddingTo(null);
    if (!stack || stack.cards.some((card) => card.templateId === templateId)) return;
    setLayout((current) =>
      current.map((entry) =>
        entry.id === stackId ? { ...entry, cards: [...entry.cards, newCard(templateId)] } : entry,
      ),
    );
    report("dashboard_card_added", "card", [stackId, templateId], ["card", stackId, templateId], templateId);
  };
  const moveCard = (stackId: string, cardId: string, direction: "up" | "down") => {
    setLayout((current) =>
      current.map((stack) => (stack.id === stackId ? moveDashboardCard(stack, cardId, direction) : stack)),
    );
    report("dashboard_customized", "card", [stackId, cardId], ["move-card", stackId, cardId, direction], "customized");
  };
  const removeCard = (stackId: string, cardId: string) =>
    setLayout((current) =>
      current.map((stack) =>
        stack.id === stackId && stack.cards.length > 1
          ? { ...stack, cards: stack.cards.filter((card) => card.id !== cardId) }
          : stack,
      ),
    );
  const deleteStack = (stackId: string) => {
    setLayout((current) => current.filter((stack) => stack.id !== stackId));
    setDeleting(null);
  };
  const onStackMoved = useCallback(
    (draggedId: string, targetId: string) =>
      report("dashboard_customized", "stack", [draggedId], ["drag-stack", draggedId, targetId], "customized"),
    [report],
  );
  const onStackResized = useCallback(
    (stackId: string) => report("dashboard_customized", "stack", [stackId], ["resize-stack", stackId], "resized"),
    [report],
  );

  return (
    <>
      {layout.length === 0 ? (
        props.renderEmpty(setLayout, report)
      ) : (
        <DashboardGrid
          tourId={props.tourId}
          layout={layout}
          columns={columns}
          sizeLimits={config.sizeLimits}
          onLayoutChange={setLayout}
          renderStack={renderStack}
          onAddToStack={(stack) => setAddingTo(stack.id)}
          onEditStack={(stack) => setEditing(stack.id)}
          onDeleteStack={(stack) => setDeleting(stack.id)}
          onStackMoved={onStackMoved}
          onStackResized={onStackResized}
        />
      )}
      <AddCardDialog open={addOpen} templates={templates} onChoose={addStack} onClose={() => onAddOpenChange(false)} />
      <AddToStackDialog
        stack={stackById(addingTo)}
        templates={templates}
        text={props.addToStackText}
        onChoose={(templateId) => addingTo && addToStack(addingTo, templateId)}
        onClose={() => setAddingTo(null)}
      />
      <EditStackDialog
        stack={stackById(editing)}
        describe={describe}
        onRemove={(cardId) => editing && removeCard(editing, cardId)}
        onMove={(cardId, direction) => editing && moveCard(editing, cardId, direction)}
        onClose={() => setEditing(null)}
      />
      <DeleteStackDialog
        stack={stackById(deleting)}
        overviewName={props.overviewName}
        onConfirm={() => deleting && deleteStack(deleting)}
        onClose={() => setDeleting(null)}
      />
    </>
  );
}
