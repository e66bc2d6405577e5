// The section schema of the built-in OPORD template: a header and the five
// paragraphs of an operations order, 16 groups and 53 fields. The rows are in
// document order and the tree follows from the dotted keys, so the flattened
// field order (which numbers the section records) is the row order. This file is
// a table, hence its length.
import type { FrameworkSchema, FrameworkSectionDefinition } from "../../types/records";

type Input = "textarea" | "list" | "short-text";
type Prominence = "hero" | "high" | null;
// [key, label, "group", required, prominence, hint]
type GroupRow = [string, string, "group", boolean, Prominence, string];
// [key, label, input, structured, required, prominence, hint, placeholder]
type FieldRow = [string, string, Input, boolean, boolean, Prominence, string, string];

const rows: (GroupRow | FieldRow)[] = [
  ["header", "Header Fields (Optional)", "group", true, "high", "Capture the reference material, planning clock, and task organization before the five paragraphs."],
  ["header.references", "References", "list", true, false, "high", "List the documents, plans, and sources this order builds on.", "Example: Q2 business plan v3. Client discovery notes from 12 MAR. Pricing sheet 2026."],
  ["header.time_zone", "Time Zone Used Throughout the OPLAN/OPORD", "short-text", true, true, "high", "State the authoritative time zone for the order.", "Example: All times are Central Daylight Time (CDT / UTC-5)."],
  ["header.task_organization", "Task Organization", "list", true, false, "high", "Show who is on the team and how they are grouped.", "Example: Founder (lead and sales). Contract developer (build). Part-time designer (demo assets)."],
  ["situation", "Situation", "group", true, "high", "Describe the operational context, relevant parties, civil considerations, and assumptions."],
  ["situation.area_of_interest", "Area of Interest", "textarea", false, false, null, "Describe the wider environment that can affect the effort.", "Example: Mid-sized logistics firms in North America that are evaluating workflow automation this year."],
  ["situation.area_of_operations", "Area of Operations", "group", false, null, "Describe where the work actually happens."],
  ["situation.area_of_operations.terrain", "Terrain", "textarea", false, false, null, "Describe the landscape the work must move through.", "Example: Sales happen through referrals and two industry forums; procurement at target clients takes four to six weeks."],
  ["situation.area_of_operations.weather", "Weather", "textarea", false, false, null, "Note the conditions that could speed up or slow down the work.", "Example: Budgets reset in July, and the summer holiday season slows client decisions."],
  ["situation.enemy_forces", "Enemy Forces", "list", true, false, null, "List the competitors, obstacles, and forces working against success.", "Example: Two larger agencies offering bundled discounts. In-house IT teams that prefer to build their own tools."],
  ["situation.friendly_forces", "Friendly Forces", "group", false, null, "Describe the people and organizations on your side."],
  ["situation.friendly_forces.higher_hq", "Higher HQ Mission and Intent", "group", false, null, "Capture the goals set above this effort."],
  ["situation.friendly_forces.higher_hq.two_levels_up_mission", "Two levels up: Mission", "textarea", false, false, null, "State the mission of the level two steps above this effort.", "Example: The company aims to become the default automation partner for regional logistics firms by 2028."],
  ["situation.friendly_forces.higher_hq.two_levels_up_intent", "Two levels up: Commander's Intent", "textarea", false, false, null, "State what that level wants to achieve and why.", "Example: Build a trusted brand through a few flagship clients rather than many small projects."],
  ["situation.friendly_forces.higher_hq.higher_hq_mission", "Higher HQ: Mission", "textarea", false, false, null, "State the mission of the level directly above this effort.", "Example: The go-to-market plan calls for three paying clients before the end of Q3."],
  ["situation.friendly_forces.higher_hq.higher_hq_intent", "Higher HQ: Commander's Intent", "textarea", false, false, null, "State what the level above wants and what success looks like to it.", "Example: Prove that clients will pay for the service and renew after the first engagement."],
  ["situation.friendly_forces.adjacent_units", "Missions of Adjacent Units", "list", true, false, null, "List the parallel efforts that share resources or timing with this one.", "Example: Website relaunch (marketing). Hiring of a second developer (operations)."],
  ["situation.interagency_ingo_ngo", "Interagency / Intergovernmental / Nongovernmental Organizations", "list", true, false, null, "List outside organizations whose support or rules matter.", "Example: Regional chamber of commerce. The freight association that runs the yearly trade show."],
  ["situation.civil_considerations", "Civil Considerations", "textarea", false, false, null, "Describe the community, customer, and public factors that shape the effort.", "Example: Clients worry about job losses from automation, so messaging must stress support for their staff."],
  ["situation.attachments_detachments", "Attachments and Detachments", "group", false, null, "Record the people or teams joining or leaving the effort."],
  ["situation.attachments_detachments.attachments", "Attachments", "list", true, false, null, "List the people or teams temporarily joining the effort.", "Example: A freelance copywriter for four weeks. An advisor for two pricing reviews."],
  ["situation.attachments_detachments.detachments", "Detachments", "list", true, false, null, "List the people or teams temporarily leaving the effort.", "Example: The designer moves to the website relaunch in May."],
  ["situation.assumptions", "Assumptions", "list", true, false, null, "List what the plan takes as true without proof yet.", "Example: Two pilot clients will agree to a paid MVP. The developer stays available through June."],
  ["mission", "Mission", "group", true, "hero", "State the mission clearly and unambiguously."],
  ["mission.statement", "Mission statement", "textarea", false, true, "hero", "Write the core who-what-when-where-why statement for the operation.", "Example: Starting 01 APR 2026, the business will secure and deliver two paid MVP engagements for high-fit clients in North America in order to generate repeatable revenue and establish a reliable execution baseline."],
  ["execution", "Execution", "group", true, "hero", "Describe intent, operational approach, tasks, and coordinating instructions."],
  ["execution.commanders_intent", "Commander's Intent", "group", true, "hero", "Explain why the effort matters and what success leaves behind."],
  ["execution.commanders_intent.purpose", "Purpose", "textarea", false, true, "hero", "Explain why the operation is being done.", "Example: Turn early interest into paying clients so the business can fund its next hire."],
  ["execution.commanders_intent.key_tasks", "Key Tasks", "list", true, true, "hero", "List the actions that must happen for success.", "Example: Qualify leads weekly. Ship a compelling client-ready demo. Close one anchor engagement. Protect delivery time by limiting low-fit work."],
  ["execution.commanders_intent.end_state", "End State", "textarea", false, true, "hero", "Describe the situation once the operation has succeeded.", "Example: Two delivered MVPs, one signed renewal, and a repeatable sales and delivery playbook."],
  ["execution.concept_of_operations", "Concept of Operations", "textarea", false, false, "high", "Describe how the effort unfolds from start to finish.", "Example: Phase one builds the demo, phase two runs outreach and pilots, phase three converts pilots into paid work."],
  ["execution.scheme_of_movement_and_maneuver", "Scheme of Movement and Maneuver", "group", false, null, "Describe how the team positions itself to reach the goal."],
  ["execution.scheme_of_movement_and_maneuver.mobility_countermobility", "Mobility/Countermobility", "textarea", false, false, null, "Describe what keeps the team moving and what slows rivals down.", "Example: Reusable demo components speed each pitch; exclusive integrations make switching away costly."],
  ["execution.scheme_of_movement_and_maneuver.battlefield_obscuration", "Battlefield Obscuration", "textarea", false, false, null, "Describe what stays confidential and how it is protected.", "Example: Pricing and the client list are shared only under NDA until launch."],
  ["execution.scheme_of_movement_and_maneuver.information_collection", "Information Collection", "list", true, false, null, "List the information to gather and where it comes from.", "Example: Weekly pipeline review. Client interviews after each demo. Competitor pricing checks."],
  ["execution.scheme_of_intelligence", "Scheme of Intelligence", "textarea", false, false, null, "Describe how insight is gathered, reviewed, and acted on.", "Example: Every Friday the team reviews call notes and updates the target list."],
  ["execution.scheme_of_protection", "Scheme of Protection", "textarea", false, false, null, "Describe how people, data, and commitments are kept safe.", "Example: Client data stays in the shared vault; no delivery starts without a signed scope."],
  ["execution.stability_tasks", "Stability Tasks", "textarea", false, false, null, "Describe the routine work that keeps operations steady.", "Example: Keep existing support requests answered within one business day."],
  ["execution.assessment", "Assessment", "textarea", false, false, null, "Describe how progress is measured and reviewed.", "Example: Track qualified leads, demos held, and signed contracts in a weekly scorecard."],
  ["execution.tasks_to_subordinate_units", "Tasks to Subordinate Units", "list", true, false, null, "List the tasks assigned to each person or team.", "Example: Developer: finish the demo by 20 APR. Designer: pitch deck by 15 APR. Founder: ten outreach calls per week."],
  ["execution.coordinating_instructions", "Coordinating Instructions", "group", false, null, "Record the rules and timings that apply to everyone."],
  ["execution.coordinating_instructions.effective_time_condition", "Effective time/condition", "short-text", true, false, null, "State when or under which condition the order takes effect.", "Example: Effective on signature of the first pilot agreement."],
  ["execution.coordinating_instructions.ccirs", "Commander's Critical Information Requirements (CCIRs)", "list", true, false, null, "List the information the decision-maker must hear about at once.", "Example: Any pilot client asking to pause. Any delivery date slipping by more than three days."],
  ["execution.coordinating_instructions.eefis", "Essential Elements of Friendly Information (EEFIs)", "list", true, false, null, "List the information about your own side that must stay protected.", "Example: Client names before public launch. Margin targets. The product roadmap."],
  ["execution.coordinating_instructions.ffirs", "Friendly Force Information Requirements (FFIRs)", "list", true, false, null, "List what leaders need to know about their own team.", "Example: Developer availability each week. Cash runway below three months."],
  ["execution.coordinating_instructions.pirs", "Priority Intelligence Requirements (PIRs)", "list", true, false, null, "List the most important questions about the market and competitors.", "Example: Which competitors are pitching our pilot clients? What budget do target clients hold for automation?"],
  ["execution.coordinating_instructions.rules_of_engagement", "Rules of Engagement", "list", true, false, null, "List the rules for how the team deals with clients and rivals.", "Example: No discounts above 15 percent without review. Never criticise competitors by name."],
  ["execution.coordinating_instructions.risk_reduction_control_measures", "Risk Reduction Control Measures", "list", true, false, null, "List the checks that keep known risks small.", "Example: Written scope before any work. Weekly budget check. A backup developer on call."],
  ["execution.coordinating_instructions.personnel_recovery_coordination_measures", "Personnel Recovery Coordination Measures", "textarea", false, false, null, "Describe how the team recovers when someone is overloaded or unavailable.", "Example: If a team member is out for more than two days, the founder reassigns their tasks at the daily check-in."],
  ["execution.coordinating_instructions.environmental_considerations", "Environmental Considerations", "textarea", false, false, null, "Describe outside conditions the team must respect while working.", "Example: Client sites restrict visits to mornings; remote demos are the default."],
  ["execution.coordinating_instructions.soldier_and_leader_engagement", "Leader Engagement", "textarea", false, false, null, "Describe how leaders stay in touch with the team and key contacts.", "Example: The founder holds a monthly call with each pilot client's sponsor."],
  ["execution.coordinating_instructions.other", "Other Coordinating Instructions", "textarea", false, false, null, "Record any other instruction that applies to everyone.", "Example: All client-facing documents use the shared template and are reviewed before sending."],
  ["sustainment", "Sustainment", "group", true, null, "Describe logistics, personnel, and health or welfare support."],
  ["sustainment.logistics", "Logistics", "textarea", false, false, "high", "Describe the tools, money, and supplies the effort relies on.", "Example: Cloud hosting budget of 300 USD per month; demo hardware borrowed from the partner lab."],
  ["sustainment.personnel", "Personnel", "textarea", false, false, null, "Describe staffing, hiring, and workload plans.", "Example: Hire a second contract developer once the first pilot is signed."],
  ["sustainment.health_service_support", "Health Service Support", "textarea", false, false, null, "Describe how the team's health and wellbeing are looked after.", "Example: No weekend work during the pilot phase; every team member takes one full day off per week."],
  ["command_signal", "Command and Signal", "group", true, null, "Define relationships, reporting, and communications."],
  ["command_signal.command", "Command", "group", false, null, "Describe who leads and how authority passes on."],
  ["command_signal.command.location_of_commander_and_key_leaders", "Location of Commander and Key Leaders", "list", true, false, null, "List where the leaders can be reached during the effort.", "Example: Founder: main office and the client channel. Developer lead: the engineering chat."],
  ["command_signal.command.succession_of_command", "Succession of Command", "short-text", true, false, null, "State who decides when the leader is unavailable.", "Example: Founder, then developer lead, then the advisor."],
  ["command_signal.command.liaison_requirements", "Liaison Requirements", "textarea", false, false, null, "Describe who keeps contact with partners and clients.", "Example: The designer is the contact for the marketing team; the founder for every client."],
  ["command_signal.control", "Control", "group", false, null, "Describe where decisions are made and how reports flow."],
  ["command_signal.control.command_posts", "Command Posts", "textarea", false, false, null, "Describe where the work is coordinated.", "Example: The shared project board is the single source of truth; decisions are logged in the weekly notes."],
  ["command_signal.control.reports", "Reports", "list", true, false, null, "List the reports the team sends and when.", "Example: Daily check-in message. Weekly scorecard every Friday. Monthly client summary."],
  ["command_signal.signal", "Signal", "group", false, "high", "Describe how the team communicates and what to do when a channel fails."],
  ["command_signal.signal.pace_plan", "PACE Plan", "textarea", false, false, "high", "Describe the primary, alternate, contingency, and emergency ways to communicate.", "Example: Primary team chat, alternate e-mail, contingency phone call, emergency text message to the founder."],
  ["command_signal.signal.triggers_for_switching_pace", "Triggers for Switching PACE", "list", true, false, "high", "List the events that move the team to the next channel.", "Example: No chat reply within four hours. The chat service is down."],
  ["command_signal.signal.communication_windows", "Communication Windows", "list", true, false, "high", "List the fixed times when the team is expected to be reachable.", "Example: Daily check-in at 09:00. Client calls Tuesday and Thursday afternoons."],
  ["command_signal.signal.reporting_procedures", "Reporting Procedures", "textarea", false, false, "high", "Describe how updates and problems are reported.", "Example: Blockers go into the team chat at once; everything else waits for the daily check-in."],
];

function definitionOf(row: GroupRow | FieldRow): FrameworkSectionDefinition {
  if (row[2] === "group") {
    const [key, label, , required, prominence, hint] = row;
    return { key, label, hint, required, type: "group", ...(prominence ? { prominence } : {}), children: [] };
  }
  const [key, label, input, structured, required, prominence, hint, placeholder] = row;
  return {
    key, label, hint, required, placeholder, input, ...(structured ? { structured } : {}),
    ...(prominence ? { prominence } : {}),
  };
}

function buildTree(): FrameworkSectionDefinition[] {
  const top: FrameworkSectionDefinition[] = [];
  const byKey = new Map<string, FrameworkSectionDefinition>();
  for (const row of rows) {
    const definition = definitionOf(row);
    byKey.set(definition.key, definition);
    const parentKey = definition.key.slice(0, Math.max(0, definition.key.lastIndexOf(".")));
    const parent = parentKey ? byKey.get(parentKey) : undefined;
    (parent?.children ?? top).push(definition);
  }
  return top;
}

export const opordTemplateSchema: FrameworkSchema = { sections: buildTree(), allowCustomSections: false };
