// Decodes an uploaded audio or video file in the web view into 16 kHz mono
// int16 PCM. The audio context is always closed, whatever the outcome.
import { floatToInt16, mixToMono, resampleLinear, transcriptionSampleRate } from "./audio-pcm";

export const uploadAccept = "audio/*,video/*,.aac,.m4a,.mov,.mp3,.mp4,.ogg,.wav,.webm";
export const decodingUnavailable = "Audio decoding is not available in this environment.";
export const unreadableMedia = (name: string) =>
  `Could not read "${name}" for transcription. Try MP3, WAV, M4A, MP4, MOV, or WebM.`;

export interface DecodedMedia {
  durationMs: number;
  pcm: Int16Array;
  sampleRate: number;
}

export async function decodeMediaFileToPcm(file: File): Promise<DecodedMedia> {
  const Context = typeof window === "undefined" ? undefined : window.AudioContext;
  if (!Context) throw new Error(decodingUnavailable);
  const context = new Context();
  try {
    const buffer = await context.decodeAudioData(await file.arrayBuffer());
    const channels = Array.from({ length: buffer.numberOfChannels }, (_v, index) => buffer.getChannelData(index));
    const mono = resampleLinear(mixToMono(channels), buffer.sampleRate, transcriptionSampleRate);
    return {
      durationMs: Math.max(0, Math.round(buffer.duration * 1000)),
      pcm: floatToInt16(mono),
      sampleRate: transcriptionSampleRate,
    };
  } catch (error) {
    console.error("[AudioCapture] decodeMediaFileToPcm failed", error);
    throw new Error(unreadableMedia(file.name));
  } finally {
    void context.close().catch(() => undefined);
  }
}
