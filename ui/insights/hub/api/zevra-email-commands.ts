// The hosted service's two summary e-mail requests, as the signed-in account.
// Their answers are not read: success, or the core's sentence.
import { invokeChecked, z } from "../../../bridge";
import type { ZevraCommands } from "../zevra/zevra-delivery";

export const zevraEmailCommands: ZevraCommands = {
  send: (body) => invokeChecked("velomar_zevra_email_send", { body: { ...body } }, z.unknown()),
  schedule: (body) => invokeChecked("velomar_zevra_email_schedule", { body: { ...body } }, z.unknown()),
};
