// The steps of the product tour and the geometry of its overlay. A step's
// target is the first visible element named by its target or fallback ids;
// a step without one is passed over.
import { shellSectionLabels } from "../../routing";

export type TourPlacement = "top" | "bottom" | "left" | "right";

export interface TourStep {
  id: string;
  title: string;
  body: string;
  targets: string[];
  placement: TourPlacement;
}

const focus = shellSectionLabels.insightsHub;
const insights = shellSectionLabels.insights;

export const tourSteps: TourStep[] = [
  {
    id: "home",
    title: "Home",
    body: "Your workspace overview: progress, attention, and activity at a glance.",
    targets: ["home-overview", "home-dashboard"],
    placement: "bottom",
  },
  {
    id: "sidebar-tools",
    title: "Sidebar Tools",
    body: `Search anything, start a chat, check ${focus}, or browse History.`,
    targets: ["sidebar-tools", "sidebar-tools-collapsed"],
    placement: "right",
  },
  {
    id: "projects",
    title: "Projects",
    body: "Create projects and organize your work in the sidebar tree.",
    targets: ["sidebar-projects", "sidebar-projects-empty"],
    placement: "right",
  },
  {
    id: "inside-project",
    title: "Inside a Project",
    body: `Plan, capture knowledge, ship artifacts, and use ${insights} for insights.`,
    targets: ["project-overview-links", "sidebar-projects"],
    placement: "bottom",
  },
  {
    id: "focus-vs-compass",
    title: `${focus} vs ${insights}`,
    body: `${focus} is your global daily view; ${insights} is insights inside each project.`,
    targets: ["sidebar-focus", "project-compass-link", "sidebar-tools"],
    placement: "right",
  },
  {
    id: "customize",
    title: "Customize",
    body: "Add, remove, and rearrange cards - including your progress bar.",
    targets: ["home-customize", "home-dashboard"],
    placement: "bottom",
  },
  {
    id: "new-chat",
    title: "New Chat",
    body: "Ask Tavorin anything - with context from your projects and knowledge.",
    targets: ["sidebar-new-chat", "sidebar-tools"],
    placement: "right",
  },
  {
    id: "local-workspace",
    title: "Local Workspace",
    body: "Your work is stored locally on this device; cloud sync is optional.",
    targets: ["local-workspace"],
    placement: "top",
  },
  {
    id: "settings-about",
    title: "Settings & About",
    body: "Customize navigation and AI providers; check About for updates.",
    targets: ["settings-about", "settings-link"],
    placement: "bottom",
  },
];

export const tourLayout = {
  highlightPadding: 8,
  dialogWidth: 320,
  gap: 14,
  dialogHeight: 220,
  margin: 8,
  zIndex: 240,
} as const;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Viewport {
  width: number;
  height: number;
}

function isVisible(element: Element, box: DOMRect, viewport: Viewport): boolean {
  if (!(box.width > 0 && box.height > 0 && box.bottom > 0 && box.right > 0)) return false;
  if (!(box.top < viewport.height && box.left < viewport.width)) return false;
  const style = window.getComputedStyle(element);
  if (style.display === "none" || style.visibility === "hidden") return false;
  const opacity = Number.parseFloat(style.opacity);
  return Number.isNaN(opacity) || opacity !== 0;
}

export function findTarget(
  step: TourStep,
  viewport: Viewport = currentViewport(),
): { element: Element; box: Box } | null {
  for (const id of step.targets) {
    for (const element of document.querySelectorAll(`[data-tour-id="${id}"]`)) {
      const box = element.getBoundingClientRect();
      if (isVisible(element, box, viewport))
        return { element, box: { left: box.left, top: box.top, width: box.width, height: box.height } };
    }
  }
  return null;
}

// The first step from `from` in direction `direction` whose target is shown.
export function nextShownStep(
  from: number,
  direction: 1 | -1,
  hasTarget: (step: TourStep) => boolean = (s) => findTarget(s) !== null,
): number | null {
  for (let i = from; i >= 0 && i < tourSteps.length; i += direction) if (hasTarget(tourSteps[i]!)) return i;
  return null;
}

export const currentViewport = (): Viewport => ({ width: window.innerWidth, height: window.innerHeight });

export function highlightBox(box: Box): Box {
  const p = tourLayout.highlightPadding;
  return {
    left: Math.max(tourLayout.margin, box.left - p),
    top: Math.max(tourLayout.margin, box.top - p),
    width: Math.max(0, box.width + 2 * p),
    height: Math.max(0, box.height + 2 * p),
  };
}

export function dialogWidth(viewport: Viewport): number {
  return Math.min(tourLayout.dialogWidth, viewport.width - 2 * tourLayout.margin);
}

const clamp = (value: number, min: number, max: number) => Math.max(min, Math.min(value, max));

export function dialogPosition(
  box: Box,
  placement: TourPlacement,
  viewport: Viewport,
): { left: number; top: number; width: number } {
  const { gap, dialogHeight, margin } = tourLayout;
  const width = dialogWidth(viewport);
  const centred = box.left + box.width / 2 - width / 2;
  let left: number;
  let top: number;
  if (placement === "right") [left, top] = [box.left + box.width + gap, box.top];
  else if (placement === "left") [left, top] = [box.left - width - gap, box.top];
  else if (placement === "top") [left, top] = [centred, box.top - dialogHeight - gap];
  else [left, top] = [centred, box.top + box.height + gap];
  return {
    left: clamp(left, margin, viewport.width - width - margin),
    top: clamp(top, margin, viewport.height - dialogHeight),
    width,
  };
}
