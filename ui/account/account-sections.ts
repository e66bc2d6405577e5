// The sections of the signed-in account page, in the side navigation's
// order; the hosted services' sections join them once their panels exist.
export const accountSections = [
  { id: "overview", label: "Overview", indented: false, description: "Identity, account status, and your current progression." },
  { id: "account", label: "Account", indented: true, description: "Notification preferences and web account management." },
  { id: "progress", label: "Progress", indented: true, description: "Rewards, reports, rank, and account-bound activity." },
] as const;

export type AccountSectionId = (typeof accountSections)[number]["id"];

export function initialAccountSection(section: string | undefined): AccountSectionId {
  return accountSections.find((entry) => entry.id === section)?.id ?? "overview";
}
