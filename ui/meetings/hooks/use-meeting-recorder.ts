// The session's recorder as React state, the elapsed seconds of a running
// recording, and the microphones the user can choose from (the last choice is
// remembered; the system default is not stored).
import { useCallback, useEffect, useMemo, useState } from "react";
import { readStoredText, removeStored, storageKeys, writeStoredText } from "../../data";
import { meetingRecorderFor, type RecorderState } from "../services/meeting-recorder";

export const preferredMicKey = storageKeys.preferredMicrophone;

export function useMeetingRecorder(sessionId: string) {
  const recorder = useMemo(() => meetingRecorderFor(sessionId), [sessionId]);
  const [state, setState] = useState<RecorderState>(recorder.state);
  useEffect(() => {
    setState(recorder.state);
    return recorder.subscribe(setState);
  }, [recorder]);
  const [now, setNow] = useState(() => Date.now());
  const recording = state.phase === "recording";
  useEffect(() => {
    if (!recording) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [recording]);
  const elapsedSeconds =
    recording && state.startedAt ? Math.max(0, Math.floor((now - state.startedAt.getTime()) / 1000)) : 0;
  return { recorder, state, elapsedSeconds };
}

export interface Microphone {
  deviceId: string;
  label: string;
}

export const microphoneLabel = (device: { deviceId: string; label: string }) =>
  device.label || `Microphone (${device.deviceId.slice(0, 8)}…)`;

const readPreferredMic = (): string | null => readStoredText(preferredMicKey);

export function useMicrophones() {
  const [microphones, setMicrophones] = useState<Microphone[]>([]);
  const [chosen, setChosen] = useState<string | null>(readPreferredMic);
  const refresh = useCallback(async () => {
    const devices = typeof navigator === "undefined" ? undefined : navigator.mediaDevices;
    if (!devices?.enumerateDevices) return;
    try {
      const inputs = (await devices.enumerateDevices()).filter(
        (device) => device.kind === "audioinput" && device.deviceId && device.deviceId !== "default",
      );
      setMicrophones(inputs.map((device) => ({ deviceId: device.deviceId, label: microphoneLabel(device) })));
    } catch (error) {
      console.warn("[MeetingNotes] Could not list microphones", error);
    }
  }, []);
  useEffect(() => {
    void refresh();
    const devices = typeof navigator === "undefined" ? undefined : navigator.mediaDevices;
    devices?.addEventListener?.("devicechange", refresh);
    return () => devices?.removeEventListener?.("devicechange", refresh);
  }, [refresh]);
  const choose = (deviceId: string | null) => {
    setChosen(deviceId);
    // A choice that cannot be kept still holds for this page.
    if (deviceId) writeStoredText(preferredMicKey, deviceId);
    else removeStored(preferredMicKey);
  };
  // A remembered microphone that is no longer there records the default.
  const present = chosen !== null && microphones.some((microphone) => microphone.deviceId === chosen) ? chosen : null;
  return { microphones, chosen: present, choose, refresh };
}
