// The appearance choices the user's level has unlocked, for every dialog that
// offers icons, colours and badge effects. Until the profile has loaded (and
// outside the desktop shell) they are those of level 1.
import { appearanceUnlocks, type AppearanceUnlocks } from "../../components";
import { useUserProgressionProfile } from "./progression-queries";

export function useAppearanceUnlocks(): AppearanceUnlocks {
  const profile = useUserProgressionProfile().data;
  return appearanceUnlocks(
    profile
      ? {
          level: profile.level,
          subRank: profile.subRank,
          bonusColorIds: profile.activeBoosts.bonusColorIds,
          bonusIconIds: profile.activeBoosts.bonusIconIds,
        }
      : null,
  );
}
