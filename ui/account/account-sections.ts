// The sections of the signed-in account page, in the side navigation's order.
// The sync section is there only when the page is handed the sync panel.
export const accountSections = [
  {
    id: "overview",
    label: "Overview",
    indented: false,
    description: "Identity, account status, and your current progression.",
  },
  {
    id: "account",
    label: "Account",
    indented: true,
    description: "Notification preferences and web account management.",
  },
  {
    id: "progress",
    label: "Progress",
    indented: true,
    description: "Rewards, reports, rank, and account-bound activity.",
  },
  {
    id: "velomar",
    label: "Tavorin Velomar",
    indented: false,
    description: "Manage the cloud service bundle that powers account features.",
  },
  {
    id: "sync",
    label: "Sync",
    indented: true,
    description: "Encrypted workspace continuity, devices, storage, and sync health.",
  },
  {
    id: "zevra",
    label: "Zevra",
    indented: true,
    description: "Live web intelligence, search credits, and reminder workflows.",
  },
  {
    id: "tolvan",
    label: "Tolvan",
    indented: true,
    description: "Cloud transcription for meetings, notes, and recordings.",
  },
  {
    id: "marlux",
    label: "Marlux Engine",
    indented: true,
    description: "Managed AI routing through Tavorin-hosted model access.",
  },
] as const;

export type AccountSectionId = (typeof accountSections)[number]["id"];

export type AccountSection = (typeof accountSections)[number];

export function availableAccountSections(hasSync: boolean): readonly AccountSection[] {
  return hasSync ? accountSections : accountSections.filter((entry) => entry.id !== "sync");
}

export function initialAccountSection(section: string | undefined, hasSync: boolean): AccountSectionId {
  return availableAccountSections(hasSync).find((entry) => entry.id === section)?.id ?? "overview";
}
