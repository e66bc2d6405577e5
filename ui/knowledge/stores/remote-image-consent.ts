// Which documents and notes may show their remote images in this run. A
// remote image tells its host when and how often the item was opened, so
// none loads until the user asks for it on that item; the answer lasts until
// the program ends and is never stored.
import { create } from "zustand";

interface RemoteImageConsent {
  allowed: Readonly<Record<string, true>>;
  allow(itemId: string): void;
}

export const useRemoteImageConsent = create<RemoteImageConsent>((set) => ({
  allowed: {},
  allow: (itemId) => set((state) => ({ allowed: { ...state.allowed, [itemId]: true } })),
}));

export const remoteImagesHiddenText = "Remote images are hidden so their senders cannot see when this is opened.";
export const showRemoteImagesLabel = "Show remote images";
