// Keeps a dragged sidebar row on its list's vertical axis: the pane is narrow,
// and a sideways drift would only hide the row under the pane's edge.
import type { Modifier } from "@dnd-kit/core";

export const restrictToVerticalAxisAndParent: Modifier = ({ transform }) => ({ ...transform, x: 0 });
