// Raises an app toast the way every part of the window does: one window event
// carrying one toast, which the root layout's toast host shows.
export type SidebarToastTone = "success" | "error" | "warning" | "info";

export function raiseToast(title: string, body: string, tone: SidebarToastTone): void {
  if (typeof window === "undefined" || !title.trim() || !body.trim()) return;
  const id = typeof crypto.randomUUID === "function" ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(16).slice(2)}`;
  window.dispatchEvent(new CustomEvent("tavorin:app:toast", { detail: [{ id, title: title.trim(), body: body.trim(), tone }] }));
}
