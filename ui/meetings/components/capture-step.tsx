// The Capture step of a meeting: which engine will transcribe it, with the local
// models' downloads and runtime, whether speakers are to be identified, the
// meeting recorded from the microphone (with a live preview when asked) or an
// uploaded file turned into the session's recording and transcript, and the
// transcript's views.
import { useCallback, useEffect, useState } from "react";
import { Card } from "../../components";
import { useAssistantSettings, type MeetingNoteTranscript } from "../../data";
import { probeAccelerator } from "../api/transcription-model-commands";
import { useLocalModelDownloads } from "../hooks/use-local-model-downloads";
import { useMeetingRecorder, useMicrophones } from "../hooks/use-meeting-recorder";
import { useTranscriptWriter } from "../hooks/meeting-queries";
import { useTranscriptionAccess } from "../hooks/use-transcription-access";
import { useUploadCapture } from "../hooks/use-upload-capture";
import { captureStatusLine } from "../services/capture-progress";
import { missingOpenAiKey } from "../services/final-transcription-pass";
import { readUseGpu, writeUseGpu } from "../services/model-downloads";
import {
  defaultTranscriptionModel,
  effectiveTranscriptionModel,
  gpuLabel,
  hasGpuBackend,
  isOptionAvailable,
  isOptionUsable,
  supportsSpeakerIdentification,
  transcriptionOption,
  type AcceleratorProbe,
} from "../services/transcription-models";
import { LocalRuntimeDialog, SpeakerAccessDialog } from "./meeting-dialogs";
import { LevelMeter, RecordControls, UnsavedRecordingNotice } from "./recording-panel";
import { TranscriptBox } from "./transcript-box";
import { TranscriptionModelPicker } from "./transcription-model-picker";
import { UploadBox } from "./upload-box";

export const localModelNeededForUpload = "Download the selected local model before uploading a file.";
export const localModelNeededForRecording = "Download the selected local model before recording.";
export const tolvanLiveRefused =
  "Live transcription is not available for Tavorin Tolvan yet. Disable live transcription or choose an OpenAI cloud model.";

export interface CaptureStepProps {
  projectId: string;
  sessionId: string;
  sessionTitle: string;
  transcript: MeetingNoteTranscript | null | undefined;
  // Told whenever a capture starts or ends its processing, which the AI passes wait for.
  onBusyChange?: (busy: boolean) => void;
}

function useAccelerator() {
  const [probe, setProbe] = useState<AcceleratorProbe | null>(null);
  const refresh = useCallback(() => {
    // A failed probe counts as no GPU backend.
    void probeAccelerator().then(setProbe, () => setProbe(null));
  }, []);
  useEffect(refresh, [refresh]);
  return { probe, refresh };
}

export function CaptureStep({ projectId, sessionId, sessionTitle, transcript, onBusyChange }: CaptureStepProps) {
  const access = useTranscriptionAccess();
  const settings = useAssistantSettings();
  const downloads = useLocalModelDownloads();
  const accelerator = useAccelerator();
  const [chosen, setChosen] = useState(defaultTranscriptionModel);
  const [useGpu, setUseGpu] = useState(readUseGpu);
  const [identifySpeakers, setIdentifySpeakers] = useState(false);
  const [liveEnabled, setLiveEnabled] = useState(false);
  const { recorder, state: recording, elapsedSeconds } = useMeetingRecorder(sessionId);
  const microphones = useMicrophones();
  const store = useTranscriptWriter(projectId, sessionId);
  const [runtimeOpen, setRuntimeOpen] = useState(false);
  const [accessOpen, setAccessOpen] = useState(false);

  const selected = access.settled ? effectiveTranscriptionModel(chosen, access) : chosen;
  const speakersSupported = supportsSpeakerIdentification(selected, access);
  useEffect(() => {
    if (!speakersSupported) setIdentifySpeakers(false);
  }, [speakersSupported]);

  const gpuReady = hasGpuBackend(accelerator.probe);
  const runtimeLabel = useGpu && gpuReady ? gpuLabel(accelerator.probe) : "CPU";
  const toggleSpeakers = () => {
    if (!identifySpeakers && !speakersSupported) setAccessOpen(true);
    else setIdentifySpeakers(!identifySpeakers);
  };
  const chooseRuntime = (gpu: boolean) => {
    setUseGpu(gpu);
    writeUseGpu(gpu);
  };
  const openRuntime = () => {
    accelerator.refresh();
    setRuntimeOpen(true);
  };
  const option = transcriptionOption(selected);
  const modelLabel = option?.label ?? "Selected transcription model";
  const download = downloads.stateOf(selected);
  const downloaded = download.status === "downloaded";
  const usable = option !== undefined && isOptionAvailable(option, access) && isOptionUsable(option, downloaded);
  const apiKey = settings.data?.apiKeys.openai ?? "";
  const upload = useUploadCapture(
    {
      projectId,
      sessionId,
      sessionTitle,
      modelValue: selected,
      modelLabel,
      apiKey,
      useGpu: useGpu && gpuReady,
      identifySpeakers,
    },
    () => undefined,
  );
  const isRecording = recording.phase === "recording";
  const recordingBusy = recording.phase !== "idle";
  const keyMissing = option?.gate === "openai" && (!access.openAiKeyValid || !apiKey);
  const refusal = isRecording
    ? "Stop the active recording before uploading a file."
    : option?.group === "Local" && !downloaded
      ? localModelNeededForUpload
      : keyMissing
        ? missingOpenAiKey
        : null;
  const recordingRefusal = () =>
    option?.group === "Local" && !downloaded
      ? localModelNeededForRecording
      : keyMissing
        ? missingOpenAiKey
        : option?.gate === "tolvan" && liveEnabled
          ? tolvanLiveRefused
          : null;
  const microphoneName =
    microphones.microphones.find((microphone) => microphone.deviceId === microphones.chosen)?.label ??
    "System default microphone";
  const startRecording = async () => {
    const started = await recorder.start({
      projectId,
      sessionId,
      sessionTitle,
      modelValue: selected,
      modelLabel,
      apiKey,
      useGpu: useGpu && gpuReady,
      identifySpeakers,
      liveEnabled,
      deviceId: microphones.chosen,
    });
    // Once the microphone is allowed the inputs carry their names.
    if (started) void microphones.refresh();
  };
  const processing = upload.processing || recording.phase === "processing";
  // A recording under way, or one being transcribed, keeps the later steps waiting.
  useEffect(() => onBusyChange?.(processing || recordingBusy), [onBusyChange, processing, recordingBusy]);
  const statusLine = captureStatusLine({
    option,
    label: modelLabel,
    openAiKeyValid: access.openAiKeyValid,
    liveEnabled,
    download,
    liveError: recording.live.liveError,
    recording: isRecording,
    processing,
    statusText: isRecording
      ? recording.live.statusText
      : recording.phase === "processing"
        ? recording.statusText
        : (upload.progress?.stage ?? upload.statusText),
  });
  const afterwards = !processing && !isRecording ? upload.statusText || recording.statusText : "";
  const startedAt = transcript?.rawTranscriptStartedAt ? new Date(transcript.rawTranscriptStartedAt) : null;
  return (
    <Card className="flex flex-col gap-4">
      <div>
        <h2 className="text-lg font-semibold">Capture</h2>
        <p className="text-sm text-fg-muted">
          Choose how this meeting will be transcribed, then record it or upload its recording.
        </p>
      </div>
      <TranscriptionModelPicker
        selected={selected}
        access={access}
        stateOf={downloads.stateOf}
        runtimeLabel={runtimeLabel}
        onSelect={setChosen}
        onDownload={(entry) => void downloads.start(entry)}
        onCancelDownload={downloads.cancel}
        onOpenRuntime={openRuntime}
      />
      <label className="flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          role="switch"
          checked={identifySpeakers}
          onChange={toggleSpeakers}
          aria-describedby="identify-speakers-note"
        />
        Identify speakers
      </label>
      <p id="identify-speakers-note" className="-mt-3 text-xs text-fg-muted">
        {speakersSupported
          ? "Speaker labels come from the cloud transcription."
          : `Speaker labels are not available with ${option?.label ?? "selected model"}.`}
      </p>
      <LevelMeter
        recording={isRecording}
        elapsedSeconds={elapsedSeconds}
        subscribeLevel={(listener) => recorder.subscribeLevel(listener)}
      />
      <RecordControls
        recording={isRecording}
        disabled={!isRecording && (!usable || processing)}
        microphones={microphones.microphones}
        chosenMicrophone={microphones.chosen}
        onChooseMicrophone={microphones.choose}
        liveEnabled={liveEnabled}
        onToggleLive={() => setLiveEnabled(!liveEnabled)}
        summary={{ microphone: microphoneName, model: modelLabel, live: liveEnabled, speakers: identifySpeakers }}
        unsaved={recording.unsaved}
        refusal={recordingRefusal}
        onStart={() => void startRecording()}
        onStop={() => void recorder.stop(store)}
      />
      {recording.unsaved && (
        <UnsavedRecordingNotice
          unsaved={recording.unsaved}
          saving={recording.savingAgain}
          onSaveAgain={() => void recorder.saveAgain(store)}
          onDiscard={() => recorder.discardUnsaved()}
        />
      )}
      <UploadBox
        disabled={!usable || processing || recordingBusy}
        modelLabel={modelLabel}
        refusal={refusal}
        onTranscribe={upload.transcribe}
      />
      <TranscriptBox
        statusLine={afterwards || statusLine}
        modelLabel={modelLabel}
        processing={processing}
        progress={upload.progress}
        liveText={upload.processing ? "[Processing uploaded file…]" : ""}
        segments={transcript?.rawSegments ?? []}
        startedAt={startedAt && !Number.isNaN(startedAt.getTime()) ? startedAt : null}
        passDone={Boolean(transcript?.rawTranscriptStartedAt)}
        recording={
          isRecording
            ? {
                live: liveEnabled,
                text: recording.live.text,
                segments: recording.live.segments,
                startedAt: recording.startedAt,
              }
            : null
        }
      />
      <LocalRuntimeDialog
        open={runtimeOpen}
        useGpu={useGpu}
        gpuAvailable={gpuReady}
        gpuLabel={gpuLabel(accelerator.probe)}
        onChoose={chooseRuntime}
        onClose={() => setRuntimeOpen(false)}
      />
      <SpeakerAccessDialog open={accessOpen} onClose={() => setAccessOpen(false)} />
    </Card>
  );
}
