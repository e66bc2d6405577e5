// The Capture step of a meeting: which engine will transcribe it, with the local
// models' downloads and runtime, and whether speakers are to be identified.
// Recording and uploading come with the capture pipeline.
import { useCallback, useEffect, useState } from "react";
import { Card } from "../../components";
import { probeAccelerator } from "../api/transcription-model-commands";
import { useLocalModelDownloads } from "../hooks/use-local-model-downloads";
import { useTranscriptionAccess } from "../hooks/use-transcription-access";
import { readUseGpu, writeUseGpu } from "../services/model-downloads";
import {
  defaultTranscriptionModel, effectiveTranscriptionModel, gpuLabel, hasGpuBackend, supportsSpeakerIdentification,
  transcriptionOption, type AcceleratorProbe,
} from "../services/transcription-models";
import { LocalRuntimeDialog, SpeakerAccessDialog } from "./meeting-dialogs";
import { TranscriptionModelPicker } from "./transcription-model-picker";

function useAccelerator() {
  const [probe, setProbe] = useState<AcceleratorProbe | null>(null);
  const refresh = useCallback(() => {
    // A failed probe counts as no GPU backend.
    void probeAccelerator().then(setProbe, () => setProbe(null));
  }, []);
  useEffect(refresh, [refresh]);
  return { probe, refresh };
}

export function CaptureStep() {
  const access = useTranscriptionAccess();
  const downloads = useLocalModelDownloads();
  const accelerator = useAccelerator();
  const [chosen, setChosen] = useState(defaultTranscriptionModel);
  const [useGpu, setUseGpu] = useState(readUseGpu);
  const [identifySpeakers, setIdentifySpeakers] = useState(false);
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
  return (
    <Card className="flex flex-col gap-4">
      <div>
        <h2 className="text-lg font-semibold">Capture</h2>
        <p className="text-sm text-fg-muted">Choose how this meeting will be transcribed.</p>
      </div>
      <TranscriptionModelPicker
        selected={selected} access={access} stateOf={downloads.stateOf} runtimeLabel={runtimeLabel}
        onSelect={setChosen} onDownload={(entry) => void downloads.start(entry)} onCancelDownload={downloads.cancel} onOpenRuntime={openRuntime}
      />
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" role="switch" checked={identifySpeakers} onChange={toggleSpeakers} aria-describedby="identify-speakers-note" />
        Identify speakers
      </label>
      <p id="identify-speakers-note" className="-mt-3 text-xs text-fg-muted">
        {speakersSupported ? "Speaker labels come from the cloud transcription." : `Speaker labels are not available with ${option?.label ?? "selected model"}.`}
      </p>
      <LocalRuntimeDialog
        open={runtimeOpen} useGpu={useGpu} gpuAvailable={gpuReady} gpuLabel={gpuLabel(accelerator.probe)}
        onChoose={chooseRuntime} onClose={() => setRuntimeOpen(false)}
      />
      <SpeakerAccessDialog open={accessOpen} onClose={() => setAccessOpen(false)} />
    </Card>
  );
}
