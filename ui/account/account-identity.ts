// How the account page names a signed-in user: the user name when the
// service gave one, else a name formed from the e-mail, and the initials of
// either for the avatar.
import { productName } from "../components";

export function nameFromEmail(email: string): string {
  const local = email.split("@")[0] ?? "";
  const name = local
    .split(/[._-]+/)
    .filter((piece) => piece.length > 0)
    .map((piece) => piece.charAt(0).toUpperCase() + piece.slice(1))
    .join(" ");
  return name || `${productName} account`;
}

export function initialsOf(text: string): string {
  const source = text.includes("@") ? nameFromEmail(text) : text;
  const initials = source
    .split(/\s+/)
    .filter((word) => word.length > 0)
    .slice(0, 2)
    .map((word) => word.charAt(0).toUpperCase())
    .join("");
  return initials || productName.slice(0, 2).toUpperCase();
}

export interface AccountUser {
  name: string;
  email: string;
  avatarUrl: string | null;
  avatarInitials: string;
}

export function accountUser(status: {
  signedIn: boolean;
  email?: string | null;
  userName?: string | null;
  avatarUrl?: string | null;
}): AccountUser {
  const email = status.email?.trim() ?? "";
  const userName = status.userName?.trim() ?? "";
  const name = userName || (email ? nameFromEmail(email) : `${productName} account`);
  return {
    name,
    email: email || (status.signedIn ? "Signed in" : "Not signed in"),
    avatarUrl: status.avatarUrl?.trim() || null,
    avatarInitials: initialsOf(userName || email),
  };
}
