// The product tour: started once by itself while the stored state says it
// has not started, and again whenever the settings page asks for a redo. It
// dims the window, frames the current step's target and explains it in a
// small dialog beside it. Every move is stored, so Skip and Finish hold
// across launches; a failed write is not reported.
import { useCallback, useEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { Button } from "../../components";
import { useProductTourState, useUpdateProductTourState, type ProductTourState } from "../../data";
import { productTourRedoEvent } from "./tour-redo-event";
import {
  currentViewport,
  dialogPosition,
  findTarget,
  highlightBox,
  nextShownStep,
  tourLayout,
  tourSteps,
  type Box,
} from "./tour-steps";

const autoStartDelayMs = 700;
const measureEveryMs = 250;
const lostTargetCheckMs = 300;

type FinalStatus = "completed" | "skipped" | null;
type TourWrite = Omit<ProductTourState, "version">;

function useTargetBox(index: number | null): Box | null {
  const [box, setBox] = useState<Box | null>(null);
  useEffect(() => {
    if (index === null) return setBox(null);
    const measure = () => setBox(findTarget(tourSteps[index]!)?.box ?? null);
    measure();
    const timer = setInterval(measure, measureEveryMs);
    window.addEventListener("resize", measure);
    window.addEventListener("scroll", measure, true);
    return () => {
      clearInterval(timer);
      window.removeEventListener("resize", measure);
      window.removeEventListener("scroll", measure, true);
    };
  }, [index]);
  return box;
}

export function ProductTourController() {
  const stateQuery = useProductTourState();
  const update = useUpdateProductTourState();
  const [active, setActive] = useState<number | null>(null);
  const [finalStatus, setFinalStatus] = useState<FinalStatus>(null);
  const startedOnce = useRef(false);
  const box = useTargetBox(active);

  const { mutate } = update;
  const store = useCallback(
    (state: TourWrite) => {
      // Blank texts clear the fields this write does not name.
      const full = { lastStepId: "", completedAt: "", skippedAt: "", ...state };
      mutate(full, { onError: () => undefined });
    },
    [mutate],
  );

  const complete = useCallback(
    (lastStepId?: string) => {
      setFinalStatus("completed");
      setActive(null);
      store({ status: "completed", completedAt: new Date().toISOString(), lastStepId });
    },
    [store],
  );

  const show = useCallback(
    (index: number) => {
      setActive(index);
      store({ status: "in_progress", lastStepId: tourSteps[index]!.id });
    },
    [store],
  );

  const start = useCallback(() => {
    setFinalStatus(null);
    const first = nextShownStep(0, 1);
    if (first === null) complete();
    else show(first);
  }, [complete, show]);

  const next = useCallback(
    (from: number) => {
      const found = nextShownStep(from, 1);
      if (found === null) complete();
      else show(found);
    },
    [complete, show],
  );

  // The automatic start, once per mount, for a tour never started.
  const status = stateQuery.data?.status;
  const loaded = stateQuery.isSuccess;
  useEffect(() => {
    if (!loaded || active !== null || startedOnce.current || finalStatus !== null) return;
    if (status !== undefined && status !== "not_started") return;
    const timer = setTimeout(() => {
      startedOnce.current = true;
      start();
    }, autoStartDelayMs);
    return () => clearTimeout(timer);
  }, [loaded, status, active, finalStatus, start]);

  useEffect(() => {
    const redo = () => {
      startedOnce.current = true;
      start();
    };
    window.addEventListener(productTourRedoEvent, redo);
    return () => window.removeEventListener(productTourRedoEvent, redo);
  }, [start]);

  // A target that went away: move on from the following step.
  const boxGone = box === null;
  useEffect(() => {
    if (active === null) return;
    const timer = setTimeout(() => {
      if (!findTarget(tourSteps[active]!)) next(active + 1);
    }, lostTargetCheckMs);
    return () => clearTimeout(timer);
  }, [active, boxGone, next]);

  if (active === null || !box || typeof document === "undefined") return null;
  const step = tourSteps[active]!;
  const isLast = active === tourSteps.length - 1;
  const viewport = currentViewport();
  const frame = highlightBox(box);
  const dialog = dialogPosition(box, step.placement, viewport);
  const skip = () => {
    setFinalStatus("skipped");
    setActive(null);
    store({ status: "skipped", skippedAt: new Date().toISOString(), lastStepId: step.id });
  };
  const back = () => {
    const found = nextShownStep(active - 1, -1);
    if (found !== null) show(found);
  };
  const forward = () => (isLast ? complete(step.id) : next(active + 1));

  return createPortal(
    <div className="fixed inset-0" style={{ zIndex: tourLayout.zIndex }}>
      <div
        className="absolute rounded-lg border-2 border-accent ring-4 ring-accent/20 motion-safe:transition-all motion-safe:duration-150"
        style={{ ...frame, boxShadow: "0 0 0 9999px rgba(0, 0, 0, 0.45)" }}
        aria-hidden
      />
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Product tour"
        className="absolute space-y-3 rounded-xl border border-line bg-surface p-4 text-sm text-fg shadow-2xl"
        style={{ left: dialog.left, top: dialog.top, width: dialog.width }}
      >
        <div className="flex items-start gap-2">
          <div className="min-w-0 flex-1">
            <div className="text-xs text-fg-subtle">{`${active + 1} of ${tourSteps.length}`}</div>
            <h2 className="text-base font-semibold">{step.title}</h2>
          </div>
          <button
            type="button"
            aria-label="Skip product tour"
            onClick={skip}
            className="rounded-md p-1 text-fg-muted hover:bg-surface-muted hover:text-fg"
          >
            <X className="size-4" aria-hidden />
          </button>
        </div>
        <p className="text-fg-muted">{step.body}</p>
        <div className="flex items-center justify-between gap-2">
          <Button variant="secondary" className="h-8 px-3" disabled={active === 0} onClick={back}>
            Back
          </Button>
          <div className="flex gap-2">
            <Button variant="ghost" className="h-8 px-3" onClick={skip}>
              Skip
            </Button>
            <Button className="h-8 px-3" onClick={forward}>
              {isLast ? "Finish" : "Next"}
            </Button>
          </div>
        </div>
      </div>
    </div>,
    document.body,
  );
}
