// The composers' web-search toggle. Zevra, the hosted search, answers a
// signed-in account; a user with a search key of their own may search without
// one. Pressed without either, it offers to sign in on the account page.
import { useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { Globe } from "lucide-react";
import { Button, Modal, cx } from "../../components";

export interface ZevraWebSearchButtonProps {
  enabled: boolean;
  onToggle: () => void;
  signedIn: boolean;
  // A search key of the user's own (Tavily) stands in for the account.
  ownSearchKey?: boolean;
  variant?: "assistant" | "mini";
}

export const zevraWebSearchOnLabel = "Web search on: Zevra results will be included for this message";

export function ZevraWebSearchButton({
  enabled,
  onToggle,
  signedIn,
  ownSearchKey = false,
  variant = "assistant",
}: ZevraWebSearchButtonProps) {
  const navigate = useNavigate();
  const [offering, setOffering] = useState(false);
  const available = signedIn || ownSearchKey;
  const pressed = enabled && available;
  return (
    <>
      <button
        type="button"
        title="Web Search"
        aria-label={pressed ? zevraWebSearchOnLabel : "Web Search"}
        aria-pressed={pressed}
        onClick={() => (available ? onToggle() : setOffering(true))}
        className={cx(
          "flex shrink-0 items-center justify-center border transition-colors",
          variant === "assistant" ? "size-9 rounded-full" : "size-7 rounded-md",
          pressed
            ? cx(
                "border-accent bg-accent text-white",
                variant === "assistant" && "shadow-[0_0_12px_rgba(99,102,241,0.55)]",
              )
            : available
              ? "border-accent/40 text-accent/70 hover:bg-accent/10"
              : "border-line text-fg-muted hover:bg-surface-muted",
        )}
      >
        <Globe className={variant === "assistant" ? "size-4" : "size-3.5"} aria-hidden />
      </button>
      <Modal open={offering} title="Sign in to search the web" onClose={() => setOffering(false)}>
        <p className="text-sm">Web search in chat runs through Zevra with your Tavorin account.</p>
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setOffering(false)}>
            Not now
          </Button>
          <Button
            onClick={() => {
              setOffering(false);
              void navigate({ to: "/account" });
            }}
          >
            Sign in
          </Button>
        </div>
      </Modal>
    </>
  );
}
