// Earlier OPORD schemas kept their text under coarser keys. Loading an OPORD
// framework copies such text into the current field when that field is blank,
// pair by pair in this order; so of the two legacy texts that map onto the PACE
// plan, the one of `command_signal` wins.
export const legacyOpordKeyMap: readonly (readonly [legacy: string, current: string])[] = [
  ["situation", "situation.area_of_interest"],
  ["mission", "mission.statement"],
  ["execution", "execution.concept_of_operations"],
  ["sustainment", "sustainment.logistics"],
  ["command_signal", "command_signal.signal.pace_plan"],
  ["command_signal.signal", "command_signal.signal.pace_plan"],
  ["situation.attachments_detachments", "situation.attachments_detachments.attachments"],
];
