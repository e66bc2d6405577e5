// The bar above a document or note whose remote images are held back, with
// the one button that lets them load for that item.
import { remoteImagesHiddenText, showRemoteImagesLabel } from "../stores/remote-image-consent";

export function RemoteImagesNotice({ onShow }: { onShow: () => void }) {
  return (
    <div
      role="status"
      className="mb-3 flex items-center gap-3 rounded-lg border border-line bg-surface-muted px-3 py-2 text-xs text-fg-muted"
    >
      <span>{remoteImagesHiddenText}</span>
      <button
        type="button"
        className="ml-auto rounded border border-line bg-surface px-2 py-1 font-medium text-fg"
        onClick={onShow}
      >
        {showRemoteImagesLabel}
      </button>
    </div>
  );
}
