import { describe, expect, it } from "vitest";
import { base64ToBytes, bytesToBase64, dataExportFolderName, slugifyExportName } from "./package-names";

describe("package names", () => {
  it.each([
    ["Café Plan: Q3", "Cafe-Plan-Q3"],
    ["  many   spaces -- and dashes  ", "many-spaces-and-dashes"],
    ["Проект", "untitled"],
    ["///", "untitled"],
    ["a".repeat(120), "a".repeat(80)],
  ])("slugifies %j as %j", (name, slug) => {
    expect(slugifyExportName(name)).toBe(slug);
  });

  it("names the data folder by slug and export time", () => {
    expect(dataExportFolderName("Café Plan: Q3", "2030-04-05T06:07:08.090Z")).toBe(
      "Cafe-Plan-Q3-data-2030-04-05T06-07-08-090Z",
    );
  });

  it("round-trips bytes through base64 across its slices", () => {
    const bytes = Uint8Array.from({ length: 100_000 }, (_, index) => (index * 7) % 256);
    expect(base64ToBytes(bytesToBase64(bytes))).toEqual(bytes);
    expect(bytesToBase64(new Uint8Array([0xff]))).toBe("/w==");
  });
});
