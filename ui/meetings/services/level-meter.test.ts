import { describe, expect, it } from "vitest";
import { barHeightPx, clockText, decibelText, rulerTicks } from "./level-meter";
import { levelOf } from "./audio-capture";

describe("recording meter", () => {
  it.each([
    [0, 2],
    [0.12, 9],
    [0.5, 19],
    [1, 30],
    [-1, 2],
  ])("a level of %s draws a bar of %s px", (level, height) => expect(barHeightPx(level)).toBe(height));

  it.each([
    [1, true, "0 dB"],
    [0.1, true, "-20 dB"],
    [0, true, "-60 dB"],
    [0.0000001, true, "-60 dB"],
    [0.5, false, "- dB"],
  ])("the level %s while recording=%s reads %s", (level, recording, text) =>
    expect(decibelText(level, recording)).toBe(text),
  );

  it("centres the ruler on the elapsed time with a minus sign before the start", () => {
    expect(rulerTicks(0)).toEqual(["-00:08", "-00:04", "00:00", "00:04", "00:08"]);
    expect(rulerTicks(65)).toEqual(["00:57", "01:01", "01:05", "01:09", "01:13"]);
    expect(clockText(3600)).toBe("60:00");
  });

  it("reads the analyser's mean bin, scaled and capped", () => {
    expect(levelOf(new Uint8Array([0, 0]))).toBe(0);
    expect(levelOf(new Uint8Array([51, 51]))).toBeCloseTo(0.44, 5);
    expect(levelOf(new Uint8Array([255, 200]))).toBe(1);
    expect(levelOf(new Uint8Array(0))).toBe(0);
  });
});
