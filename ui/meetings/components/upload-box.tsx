// "Upload audio or video": choose a file, confirm it with its name, size, type
// and the model that will transcribe it, and hand it to the upload pipeline.
// The chosen file is cleared once its transcript is stored.
import { useRef, useState } from "react";
import { FileAudio } from "lucide-react";
import { Button, Modal } from "../../components";
import { formatFileSize } from "../services/capture-progress";
import { uploadAccept } from "../services/media-decode";

export function UploadBox({
  disabled,
  modelLabel,
  refusal,
  onTranscribe,
}: {
  disabled: boolean;
  modelLabel: string;
  // Why the chosen model cannot take a file now, shown as an alert instead of the dialog.
  refusal: string | null;
  onTranscribe: (file: File) => Promise<boolean>;
}) {
  const input = useRef<HTMLInputElement>(null);
  const [file, setFile] = useState<File | null>(null);
  const [confirming, setConfirming] = useState(false);
  const ask = () => {
    if (refusal) window.alert(refusal);
    else setConfirming(true);
  };
  const confirm = async () => {
    if (!file) return;
    setConfirming(false);
    if (await onTranscribe(file)) {
      setFile(null);
      if (input.current) input.current.value = "";
    }
  };
  return (
    <section
      aria-label="Upload audio or video"
      className="flex flex-col gap-2 rounded-lg border border-dashed border-line p-3"
    >
      <h3 className="text-sm font-semibold">Upload audio or video</h3>
      <div className="flex flex-wrap items-center gap-2">
        <input
          ref={input}
          type="file"
          accept={uploadAccept}
          className="sr-only"
          aria-label="Audio or video file"
          data-testid="meeting-upload-input"
          onChange={(event) => setFile(event.target.files?.[0] ?? null)}
        />
        <Button variant="secondary" disabled={disabled} onClick={() => input.current?.click()}>
          <FileAudio size={14} />
          Choose file
        </Button>
        <span className="min-w-0 flex-1 truncate text-sm text-fg-muted" data-testid="meeting-upload-name">
          {file ? `${file.name} (${formatFileSize(file.size)})` : "No file chosen"}
        </span>
        <Button disabled={disabled || !file} onClick={ask}>
          Transcribe
        </Button>
      </div>
      <Modal open={confirming && file !== null} title="Transcribe uploaded file?" onClose={() => setConfirming(false)}>
        {file && (
          <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
            <dt className="text-fg-muted">File</dt>
            <dd className="break-all">{file.name}</dd>
            <dt className="text-fg-muted">Size</dt>
            <dd>{formatFileSize(file.size)}</dd>
            <dt className="text-fg-muted">Type</dt>
            <dd>{file.type || "Unknown type"}</dd>
            <dt className="text-fg-muted">Transcription model</dt>
            <dd>{modelLabel}</dd>
          </dl>
        )}
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setConfirming(false)}>
            Cancel
          </Button>
          <Button onClick={() => void confirm()}>Transcribe file</Button>
        </div>
      </Modal>
    </section>
  );
}
