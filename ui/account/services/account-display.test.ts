import { describe, expect, it } from "vitest";
import { accountSectionOf, avatarInitials, formatBytes, nameFromEmail, usageBarFill } from "./account-display";

describe("account display", () => {
  it.each([
    ["team.lead-ops@example.com", "Team Lead Ops", "TL"],
    ["ann@example.com", "Ann", "A"],
    ["..__@example.com", "Tavorin account", "TA"],
  ])("names %s", (email, name, initials) => {
    expect(nameFromEmail(email)).toBe(name);
    expect(avatarInitials(email)).toBe(initials);
  });

  it("takes initials from a name and falls back to the product's", () => {
    expect(avatarInitials("Ada  Byron Lovelace")).toBe("AB");
    expect(avatarInitials("   ")).toBe("TA");
  });

  it.each([[0, "0 B"], [-3, "0 B"], [Number.NaN, "0 B"], [512, "512 B"], [1536, "1.5 KB"], [1048576, "1.0 MB"],
    [5 * 1024 ** 3, "5.00 GB"]])("writes %d bytes as %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it.each([[3, 0, false, 0.35], [0, 0, false, 0], [120, 500, false, 0.24], [900, 500, false, 1], [3, null, false, 0.35], [3, 10, true, 0]])(
    "fills %d used of limit %s (unavailable %s) to %d", (used, limit, unavailable, fill) => {
      expect(usageBarFill(used, limit, unavailable)).toBe(fill);
    });

  it.each([["tolvan", "tolvan"], ["marlux", "marlux"], ["billing", "overview"], [undefined, "overview"]])(
    "section %s opens %s", (value, section) => {
      expect(accountSectionOf(value)).toBe(section);
    });
});
