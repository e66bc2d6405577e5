// The "Generate Portfolio" dialog: which formats to write and whether the
// report carries the branding header. PDF and Word are chosen at first; the
// files are written in the order the formats were chosen.
import { useRef, useState } from "react";
import { Button, Modal } from "../../../components";
import { portfolioFormats, type PortfolioFormat, type PortfolioOptions } from "../services/portfolio-export";

const initialFormats: PortfolioFormat[] = ["pdf", "docx"];

export function PortfolioDialog({
  open,
  busy,
  onClose,
  onGenerate,
}: {
  open: boolean;
  busy: boolean;
  onClose(): void;
  onGenerate(options: PortfolioOptions): Promise<boolean>;
}) {
  const [formats, setFormats] = useState<PortfolioFormat[]>(initialFormats);
  const [header, setHeader] = useState(true);
  // Cancel while the summary is being written stops the model's request.
  const running = useRef<AbortController | null>(null);
  const toggle = (format: PortfolioFormat, on: boolean) =>
    setFormats((current) =>
      on ? [...current.filter((item) => item !== format), format] : current.filter((item) => item !== format),
    );
  const generate = async () => {
    const controller = new AbortController();
    running.current = controller;
    const done = await onGenerate({ formats, includeBrandingHeader: header, signal: controller.signal });
    running.current = null;
    if (done) onClose();
  };
  const cancel = () => {
    running.current?.abort();
    onClose();
  };
  return (
    <Modal title="Generate Portfolio" open={open} onClose={cancel}>
      <div className="space-y-4 p-5 text-sm">
        <fieldset className="space-y-2" disabled={busy}>
          <legend className="font-medium text-fg">Output formats</legend>
          {portfolioFormats.map((format) => (
            <label key={format.id} className="flex items-center gap-2">
              <input
                type="checkbox"
                checked={formats.includes(format.id)}
                onChange={(event) => toggle(format.id, event.target.checked)}
              />
              {format.label}
            </label>
          ))}
        </fieldset>
        <label className="flex items-center gap-2">
          <input
            type="checkbox"
            checked={header}
            disabled={busy}
            onChange={(event) => setHeader(event.target.checked)}
          />
          Include branding header
        </label>
        {busy && (
          <p role="status" className="text-fg-muted">
            Generating portfolio...
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={cancel}>
            Cancel
          </Button>
          <Button disabled={busy || formats.length === 0} onClick={() => void generate()}>
            {busy ? "Generating..." : "Generate"}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
