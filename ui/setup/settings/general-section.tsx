// The General category: the default theme of this computer, the home page's
// rotation and attention windows, and the restart of the product tour.
import { useState } from "react";
import { Loader2, RotateCcw } from "lucide-react";
import { Button, errorMessageOf, showToast } from "../../components";
import { useUpdateProductTourState, type HomePageSettings } from "../../data";
import {
  attentionUnits,
  clampWholeNumber,
  homePageNumberFields,
  type DefaultTheme,
  type NumberFieldSpec,
} from "./settings-drafts";
import { SectionHeader, SettingsActionButtons, SettingsBox, type SettingsActions } from "./section-header";
import { productTourRedoEvent } from "../tour/tour-redo-event";

const fieldClasses =
  "h-9 w-full rounded-md border border-line bg-surface px-3 text-sm text-fg focus:outline-none focus:ring-2 focus:ring-accent/50";

// The field shows what is typed; the draft takes the rounded, clamped number.
function NumberField({
  spec,
  value,
  onChange,
}: {
  spec: NumberFieldSpec;
  value: number;
  onChange: (next: number) => void;
}) {
  const [text, setText] = useState<string | null>(null);
  return (
    <label className="space-y-1.5 text-sm">
      <span className="block font-medium text-fg">{spec.label}</span>
      <input
        type="number"
        className={fieldClasses}
        min={spec.min}
        max={spec.max}
        value={text ?? String(value)}
        onChange={(event) => {
          setText(event.target.value);
          onChange(clampWholeNumber(event.target.value, spec.min, spec.max));
        }}
        onBlur={() => setText(null)}
      />
    </label>
  );
}

function RedoTourButton() {
  const update = useUpdateProductTourState();
  const redo = async () => {
    try {
      // Blank texts clear the fields: the stored record keeps only non-blank ones.
      await update.mutateAsync({ status: "not_started", lastStepId: "", completedAt: "", skippedAt: "" });
      window.dispatchEvent(new CustomEvent(productTourRedoEvent));
      showToast("Product tour restarted", "The guided walkthrough is ready from the first visible step.", "success");
    } catch (error) {
      showToast("Could not restart tour", errorMessageOf(error), "error");
    }
  };
  return (
    <Button variant="secondary" disabled={update.isPending} onClick={() => void redo()}>
      {update.isPending ? (
        <Loader2 className="size-4 animate-spin" aria-hidden />
      ) : (
        <RotateCcw className="size-4" aria-hidden />
      )}
      Redo Product Tour
    </Button>
  );
}

export interface GeneralSectionProps {
  theme: DefaultTheme;
  onThemeChange: (theme: DefaultTheme) => void;
  home: HomePageSettings;
  onHomeChange: (home: HomePageSettings) => void;
  actions: SettingsActions;
}

export function GeneralSection({ theme, onThemeChange, home, onHomeChange, actions }: GeneralSectionProps) {
  return (
    <div className="space-y-5">
      <SectionHeader
        title="General"
        description="Review how this workspace stores preferences locally and where provider-specific settings live."
        actions={<SettingsActionButtons {...actions} />}
      />
      <SettingsBox
        title="Theme"
        description="Choose the default theme the app should use when it initially opens on this device. You can still switch between light and dark mode anytime from the toolbar toggle in the main app."
      >
        <label className="block max-w-xs space-y-1.5 text-sm">
          <span className="block font-medium text-fg">Appearance</span>
          <select
            className={fieldClasses}
            value={theme}
            onChange={(e) => onThemeChange(e.target.value as DefaultTheme)}
          >
            <option value="system">System</option>
            <option value="light">Light</option>
            <option value="dark">Dark</option>
          </select>
        </label>
      </SettingsBox>
      <SettingsBox
        title="Home page"
        description="Control how quickly Home cards rotate and how often News spotlight can show non-keyword RSS articles from your saved project feeds."
      >
        <div className="grid gap-4 sm:grid-cols-2">
          {homePageNumberFields.map((spec) => (
            <NumberField
              key={spec.field}
              spec={spec}
              value={home[spec.field]}
              onChange={(n) => onHomeChange({ ...home, [spec.field]: n })}
            />
          ))}
          <label className="space-y-1.5 text-sm">
            <span className="block font-medium text-fg">Needs attention unit</span>
            <select
              className={fieldClasses}
              value={home.needsAttentionWindowUnit}
              onChange={(e) =>
                onHomeChange({
                  ...home,
                  needsAttentionWindowUnit: e.target.value as HomePageSettings["needsAttentionWindowUnit"],
                })
              }
            >
              {attentionUnits.map((u) => (
                <option key={u.value} value={u.value}>
                  {u.label}
                </option>
              ))}
            </select>
          </label>
        </div>
        <p className="text-xs text-fg-subtle">
          News spotlight will still prefer keyword matches overall, but when both kinds of articles are available it can
          intentionally surface non-keyword items based on this percentage.
        </p>
      </SettingsBox>
      <SettingsBox
        title="Product tour"
        description="Restart the first-run walkthrough for Home, sidebar tools, projects, customization, chat, local storage, and Settings."
      >
        <RedoTourButton />
      </SettingsBox>
    </div>
  );
}
