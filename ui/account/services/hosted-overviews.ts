// The three hosted-service overviews the account page's panels load. Each runs
// its requests at once and never fails: a failed request is replaced by what
// the panel can still show (an "error" status with the failure's sentence, the
// default figures, or the tier table as the model list).
import {
  getMarluxModels,
  getMarluxStatus,
  getMarluxUsage,
  getTolvanModels,
  getTolvanUsage,
  getVelomarUsage,
} from "../../bridge";
import {
  countMarluxModels,
  readMarluxSessions,
  readMarluxStatus,
  readMarluxUsage,
  type MarluxSession,
  type MarluxStatus,
  type MarluxUsage,
} from "./marlux-usage";
import {
  countTolvanModels,
  readTolvanSessions,
  readTolvanStatus,
  readTolvanUsage,
  type TolvanSession,
  type TolvanStatus,
  type TolvanTierRate,
  type TolvanUsage,
} from "./tolvan-usage";
import {
  readZevraSessions,
  readZevraStatus,
  readZevraUsage,
  type ZevraSession,
  type ZevraStatus,
  type ZevraUsage,
} from "./zevra-usage";

export interface MarluxOverview {
  status: MarluxStatus;
  usage: MarluxUsage;
  sessions: MarluxSession[];
  modelCount: number;
}
export interface ZevraOverview {
  status: ZevraStatus;
  usage: ZevraUsage;
  sessions: ZevraSession[];
}
export interface TolvanOverview {
  status: TolvanStatus;
  usage: TolvanUsage;
  sessions: TolvanSession[];
  modelCount: number;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : typeof error === "string" ? error : "");

const failedStatus = (error: unknown, fallback = "") => ({
  status: "error",
  serviceEnabled: false,
  message: messageOf(error) || fallback,
});

export async function loadMarluxOverview(): Promise<MarluxOverview> {
  const [status, usage, models] = await Promise.all([
    getMarluxStatus().catch(failedStatus),
    getMarluxUsage().catch(() => null),
    getMarluxModels().catch(() => []),
  ]);
  return {
    status: readMarluxStatus(status),
    usage: readMarluxUsage(usage),
    sessions: readMarluxSessions(usage),
    modelCount: countMarluxModels(models),
  };
}

export async function loadZevraOverview(): Promise<ZevraOverview> {
  const answer = await getVelomarUsage().catch((error: unknown) => failedStatus(error, "Zevra usage is unavailable."));
  return { status: readZevraStatus(answer), usage: readZevraUsage(answer), sessions: readZevraSessions(answer) };
}

export async function loadTolvanOverview(tiers: readonly TolvanTierRate[]): Promise<TolvanOverview> {
  const [usage, models] = await Promise.all([
    getTolvanUsage().catch(failedStatus),
    getTolvanModels().catch(() =>
      tiers.map((tier) => ({ id: tier.apiModel, label: tier.shortLabel, creditsPerMin: tier.creditsPerMin })),
    ),
  ]);
  return {
    status: readTolvanStatus(usage),
    usage: readTolvanUsage(usage, tiers),
    sessions: readTolvanSessions(usage),
    modelCount: countTolvanModels(models, tiers.length),
  };
}
