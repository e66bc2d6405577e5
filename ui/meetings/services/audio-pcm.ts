// Audio as the transcription engines take it: 16 kHz mono signed 16-bit PCM.
// Resampling is linear, mixing averages the channels, and a float sample maps
// to int16 asymmetrically so that -1 reaches -32768 and 1 reaches 32767.
export const transcriptionSampleRate = 16000;
// The live preview works on 3 s slices.
export const liveChunkSamples = 48000;

export function resampleLinear(input: Float32Array, sourceRate: number, targetRate: number): Float32Array {
  if (sourceRate === targetRate) return Float32Array.from(input);
  const ratio = targetRate / sourceRate;
  const output = new Float32Array(Math.max(1, Math.floor(input.length * ratio)));
  for (let h = 0; h < output.length; h++) {
    const position = h / ratio;
    const index = Math.floor(position);
    const current = input[index] ?? 0;
    const next = input[index + 1] ?? current;
    output[h] = current + (next - current) * (position - index);
  }
  return output;
}

export function floatToInt16(input: Float32Array): Int16Array {
  const output = new Int16Array(input.length);
  for (let i = 0; i < input.length; i++) {
    const clamped = Math.max(-1, Math.min(1, input[i] ?? 0));
    output[i] = clamped < 0 ? Math.round(clamped * 32768) : Math.round(clamped * 32767);
  }
  return output;
}

export function mixToMono(channels: readonly Float32Array[]): Float32Array {
  const [first] = channels;
  if (!first) return new Float32Array(0);
  if (channels.length === 1) return Float32Array.from(first);
  const mixed = new Float32Array(first.length);
  const weight = 1 / channels.length;
  for (const channel of channels)
    for (let i = 0; i < mixed.length; i++) mixed[i] = (mixed[i] ?? 0) + (channel[i] ?? 0) * weight;
  return mixed;
}

export function concatPcm(parts: readonly Int16Array[]): Int16Array {
  const output = new Int16Array(parts.reduce((total, part) => total + part.length, 0));
  let at = 0;
  for (const part of parts) {
    output.set(part, at);
    at += part.length;
  }
  return output;
}

// A rolling buffer that hands out every complete slice in order and keeps the
// remainder for the next block.
export class PcmChunker {
  private pending: Int16Array = new Int16Array(0);

  constructor(private readonly size = liveChunkSamples) {}

  push(block: Int16Array): Int16Array[] {
    const joined = concatPcm([this.pending, block]);
    const slices: Int16Array[] = [];
    let at = 0;
    for (; at + this.size <= joined.length; at += this.size) slices.push(joined.slice(at, at + this.size));
    this.pending = joined.slice(at);
    return slices;
  }

  get remainder(): number {
    return this.pending.length;
  }
}

export function pcmDurationMs(samples: number, sampleRate = transcriptionSampleRate): number {
  return Math.round((samples / sampleRate) * 1000);
}
