// The "Mission complete" dialog: completed missions queue up and are shown one
// after the other; closing the dialog or pressing "Nice" moves to the next.
import { useEffect, useState } from "react";
import { Trophy } from "lucide-react";
import { Button, Modal } from "../../components";
import { celebrationEvent, missionDialogs, type Celebration } from "../../components/celebration";

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function missionCompletedLine(difficulty: string | undefined): string {
  const trimmed = difficulty?.trim();
  return trimmed ? `${capitalised(trimmed)} mission completed.` : "Mission completed.";
}

export function MissionCompleteModal() {
  const [queue, setQueue] = useState<Celebration[]>([]);

  useEffect(() => {
    const onCelebration = (event: Event) => {
      const arrived = missionDialogs((event as CustomEvent<unknown>).detail);
      if (arrived.length > 0) setQueue((current) => [...current, ...arrived]);
    };
    window.addEventListener(celebrationEvent, onCelebration);
    return () => window.removeEventListener(celebrationEvent, onCelebration);
  }, []);

  const current = queue[0];
  const next = () => setQueue((items) => items.slice(1));
  const xp = typeof current?.awardedXp === "number" && Number.isFinite(current.awardedXp) ? current.awardedXp : 0;

  return (
    <Modal title="Mission complete" open={current !== undefined} onClose={next}>
      {current && (
        <div className="flex flex-col items-center gap-3 py-2 text-center">
          <span className="flex size-14 items-center justify-center rounded-full bg-amber-100 text-amber-600 dark:bg-amber-500/15 dark:text-amber-300">
            <Trophy className="size-7" aria-hidden />
          </span>
          <p className="text-base font-semibold text-fg">{current.missionTitle || current.title}</p>
          <p className="text-sm text-fg-muted">{missionCompletedLine(current.missionDifficulty)}</p>
          <p className="text-lg font-semibold text-amber-600 dark:text-amber-300">+{xp.toLocaleString()} XP</p>
          <Button onClick={next}>Nice</Button>
        </div>
      )}
    </Modal>
  );
}
