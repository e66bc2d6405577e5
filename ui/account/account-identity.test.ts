import { describe, expect, it } from "vitest";
import { accountUser, initialsOf, nameFromEmail } from "./account-identity";
import { availableAccountSections, initialAccountSection } from "./account-sections";

describe("the account's name and initials", () => {
  it.each([
    ["team.lead-ops@example.com", "Team Lead Ops", "TL"],
    ["ann@example.com", "Ann", "A"],
    ["x__y..z@example.com", "X Y Z", "XY"],
    ["...@example.com", "Tavorin account", "TA"],
  ])("%s is shown as %s with %s", (email, name, initials) => {
    expect(nameFromEmail(email)).toBe(name);
    expect(initialsOf(email)).toBe(initials);
  });

  it("takes initials from a name and falls back to the product's", () => {
    expect(initialsOf("Ada  Byron Lovelace")).toBe("AB");
    expect(initialsOf("   ")).toBe("TA");
  });

  it("prefers the user name, and names an account without either by the product", () => {
    expect(accountUser({ signedIn: true, email: "ann@example.com", userName: "  Ann Other " })).toEqual({
      name: "Ann Other",
      email: "ann@example.com",
      avatarUrl: null,
      avatarInitials: "AO",
    });
    expect(accountUser({ signedIn: true, email: null, userName: null })).toEqual({
      name: "Tavorin account",
      email: "Signed in",
      avatarUrl: null,
      avatarInitials: "TA",
    });
    expect(accountUser({ signedIn: false, email: null }).email).toBe("Not signed in");
  });
});

describe("the section the page opens", () => {
  it.each([
    ["sync", "sync"],
    ["account", "account"],
    ["progress", "progress"],
    ["overview", "overview"],
    ["tolvan", "tolvan"],
    ["velomar", "velomar"],
    ["marlux", "marlux"],
    // A section the page does not know opens the overview.
    ["Account", "overview"],
    [undefined, "overview"],
  ])("%s opens %s", (section, opened) => {
    expect(initialAccountSection(section, true)).toBe(opened);
  });

  it("opens the overview for sync when the page was handed no sync panel", () => {
    expect(initialAccountSection("sync", false)).toBe("overview");
    expect(availableAccountSections(false).map((entry) => entry.id)).not.toContain("sync");
    expect(availableAccountSections(true).map((entry) => entry.label)).toEqual([
      "Overview",
      "Account",
      "Progress",
      "Tavorin Velomar",
      "Sync",
      "Zevra",
      "Tolvan",
      "Marlux Engine",
    ]);
  });
});
