import { describe, expect, it } from "vitest";
import { PcmChunker, floatToInt16, mixToMono, resampleLinear } from "./audio-pcm";

describe("16 kHz mono int16 audio", () => {
  it.each([
    ["equal rates copy", [0.1, 0.2, 0.3], 16000, 16000, [0.1, 0.2, 0.3]],
    ["48 kHz to 16 kHz takes every third sample", [0, 0.3, 0.6, 0.9, 1.2, 1.5], 48000, 16000, [0, 0.9]],
    ["8 kHz to 16 kHz interpolates and repeats the last sample", [0, 1], 8000, 16000, [0, 0.5, 1, 1]],
    ["a single sample still gives one", [0.4], 44100, 16000, [0.4]],
    ["an empty input gives one silent sample", [], 44100, 16000, [0]],
  ])("%s", (_name, input, from, to, expected) => {
    const output = Array.from(resampleLinear(Float32Array.from(input), from, to));
    expect(output).toHaveLength(expected.length);
    output.forEach((value, index) => expect(value).toBeCloseTo(expected[index] ?? NaN, 5));
  });

  it("maps floats to int16 with both bounds reached and clamped beyond", () => {
    expect(Array.from(floatToInt16(Float32Array.from([-1, 1, -2, 2, 0, 0.5, -0.5])))).toEqual([
      -32768, 32767, -32768, 32767, 0, 16384, -16384,
    ]);
  });

  it("averages several channels and copies one", () => {
    expect(Array.from(mixToMono([Float32Array.from([1, 0]), Float32Array.from([0, 1])]))).toEqual([0.5, 0.5]);
    expect(Array.from(mixToMono([Float32Array.from([0.25])]))).toEqual([0.25]);
    expect(mixToMono([])).toHaveLength(0);
  });

  it.each([
    ["2.5 s gives no chunk", 2.5, 0, 40000],
    ["7 s gives two, keeping 1 s", 7, 2, 16000],
    ["exactly 3 s gives one", 3, 1, 0],
  ])("%s", (_name, seconds, chunks, remainder) => {
    const chunker = new PcmChunker();
    const handed: Int16Array[] = [];
    const total = seconds * 16000;
    // Blocks the size the capture processor gives, numbered so order shows.
    for (let at = 0; at < total; at += 1365) {
      const block = new Int16Array(Math.min(1365, total - at)).map((_v, i) => (at + i) % 30000);
      handed.push(...chunker.push(block));
    }
    expect(handed).toHaveLength(chunks);
    handed.forEach((chunk, index) => {
      expect(chunk).toHaveLength(48000);
      expect(chunk[0]).toBe((index * 48000) % 30000);
    });
    expect(chunker.remainder).toBe(remainder);
  });
});
