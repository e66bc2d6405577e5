// The keyword rules that classify most questions without a model call. They
// are tried in order and the first whose pattern occurs anywhere in the
// question wins, so order decides ties ("what are the risks for next week" is
// a risk question, not a next-actions one). Patterns are fixed; user text is
// never compiled into one.
import type { IntentConfidence, SuggestedSources } from "./intent-types";

export interface IntentRule {
  intent: string;
  confidence: IntentConfidence;
  patterns: RegExp[];
  sources: SuggestedSources;
}

const rule = (
  intent: string,
  confidence: IntentConfidence,
  patterns: string[],
  sources: SuggestedSources,
): IntentRule => ({
  intent,
  confidence,
  patterns: patterns.map((pattern) => new RegExp(pattern, "i")),
  sources,
});

export const intentRules: readonly IntentRule[] = [
  rule(
    "risk_assessment",
    "high",
    ["\\brisk(s)?\\b", "what could go wrong", "failure mode", "\\bworries?\\b", "\\bconcerns?\\b"],
    {
      planning: ["risks", "assumptions"],
      artifacts: ["blocked", "overdue", "stale_items"],
      insights: ["attention", "progress"],
    },
  ),
  rule(
    "timeline_status",
    "high",
    ["\\btimeline\\b", "\\bschedule\\b", "\\bdeadline\\b", "\\bwhen (will|do|are|is)\\b", "\\beta\\b"],
    {
      planning: ["milestones", "dependencies", "execution"],
      artifacts: ["overdue", "upcoming_milestones", "blocked"],
      insights: ["progress"],
    },
  ),
  rule(
    "status_review",
    "high",
    ["\\bstatus\\b", "how are we doing", "where do we stand", "what['’]s (going|happening|the state)", "current state"],
    {
      planning: ["status", "objective"],
      artifacts: ["completion_rate", "blocked", "overdue"],
      insights: ["progress", "attention"],
    },
  ),
  rule(
    "strategy_alignment",
    "high",
    ["\\bstrategy\\b", "\\bobjective\\b", "\\baligns?\\b", "north star", "\\bgoal(s)?\\b", "\\bvision\\b"],
    {
      planning: ["objective", "assumptions"],
      knowledge: true,
      insights: ["recommendations"],
    },
  ),
  rule(
    "next_actions",
    "high",
    [
      "\\bnext\\b",
      "what should i (focus|do|work)",
      "what should we (do|focus|tackle)",
      "what['’]s next",
      "what['’]s the move",
    ],
    {
      planning: ["priorities", "execution"],
      artifacts: ["priority_focus", "blocked", "overdue"],
      insights: ["recommendations", "attention"],
    },
  ),
  rule(
    "dependencies",
    "high",
    ["\\bdependenc", "waiting on", "blocked by", "\\bhandoff", "\\bupstream\\b", "\\bdownstream\\b"],
    {
      planning: ["dependencies", "execution"],
      artifacts: ["blocked", "owners_waiting"],
      insights: ["attention"],
    },
  ),
  rule("milestones", "high", ["\\bmilestone", "\\bupcoming\\b", "what['’]s due", "\\bdue (soon|this|next)\\b"], {
    planning: ["milestones", "execution"],
    artifacts: ["upcoming_milestones", "overdue"],
  }),
  rule("owner_waiting", "medium", ["\\bowners?\\b", "who['’]s waiting", "who is waiting", "\\bassigned to\\b"], {
    artifacts: ["owners_waiting", "blocked"],
    planning: ["dependencies"],
  }),
  rule(
    "delivery_health",
    "high",
    ["\\bon track\\b", "off track", "slip(ping|ped)?", "\\bdrift", "\\bhealthy?\\b", "\\bat risk\\b"],
    {
      planning: ["milestones", "execution"],
      artifacts: ["overdue", "blocked", "completion_rate"],
      insights: ["progress", "attention"],
    },
  ),
  rule(
    "execution_plan",
    "high",
    ["\\bexecut(e|ion)\\b", "how do we (deliver|execute|ship)", "\\bplan (for|to)\\b", "\\broadmap\\b"],
    {
      planning: ["execution", "priorities", "dependencies", "milestones"],
      artifacts: ["priority_focus"],
      knowledge: true,
    },
  ),
  rule(
    "decision_support",
    "medium",
    [
      "\\bdecision\\b",
      "which option",
      "\\brecommend(ation|ed)?\\b",
      "\\bshould (we|i)\\b",
      "\\btradeoff",
      "\\bchoose\\b",
    ],
    {
      planning: ["question", "objective", "risks"],
      knowledge: true,
      insights: ["recommendations"],
    },
  ),
  rule(
    "knowledge_lookup",
    "high",
    [
      "\\bdoc(ument|s)?\\b",
      "\\bnotes?\\b",
      "what do we know",
      "based on (the )?knowledge",
      "\\bdefine\\b",
      "\\bexplain\\b",
      "\\bhow does\\b",
    ],
    {
      knowledge: true,
      planning: ["objective"],
    },
  ),
  rule(
    "recent_changes",
    "high",
    ["\\brecent\\b", "what (changed|happened)", "latest updates?", "since (last|yesterday|monday|the meeting)"],
    {
      artifacts: ["recent_changes", "blocked"],
      insights: ["progress", "news"],
    },
  ),
  rule(
    "stale_work",
    "high",
    ["\\bstale\\b", "\\bignored\\b", "\\bstuck\\b", "not moving", "\\bidle\\b", "\\bforgotten\\b"],
    {
      artifacts: ["stale_items", "blocked"],
      insights: ["attention"],
    },
  ),
  rule(
    "market_signal",
    "high",
    ["\\btrend", "\\bmarket\\b", "\\bnews\\b", "external signal", "\\bcompetitor", "\\bindustry\\b"],
    {
      insights: ["trends", "news", "attention"],
      knowledge: true,
    },
  ),
  rule(
    "progress_health",
    "high",
    ["\\bprogress\\b", "\\bvelocity\\b", "\\bcompletion\\b", "\\bhow much\\b", "\\bpercent\\b"],
    {
      artifacts: ["completion_rate", "blocked", "recent_changes"],
      insights: ["progress"],
      planning: ["status"],
    },
  ),
  rule(
    "blockers",
    "high",
    ["\\bblocked\\b", "\\bblocker", "\\bstopping (us|me)", "\\bin the way\\b", "\\bimpeded\\b"],
    {
      artifacts: ["blocked", "owners_waiting", "overdue"],
      planning: ["dependencies", "risks"],
      insights: ["attention"],
    },
  ),
  rule(
    "priority_review",
    "high",
    ["\\bpriorit(y|ies)\\b", "most important", "\\btop (3|five|3-5|priorities)\\b", "\\bfocus (on|areas?)\\b"],
    {
      planning: ["priorities", "objective"],
      artifacts: ["priority_focus", "blocked"],
      insights: ["recommendations"],
    },
  ),
  rule("assumptions_check", "high", ["\\bassumption", "still true", "what are we assuming", "\\bhypothes(is|es)\\b"], {
    planning: ["assumptions", "objective", "risks"],
    insights: ["attention"],
  }),
  rule(
    "summary_request",
    "high",
    [
      "\\bsummari[sz]e\\b",
      "\\boverview\\b",
      "\\brecap\\b",
      "\\btell me about\\b",
      "\\bbrief(ing|ly)?\\b",
      "\\bstate of\\b",
      "\\btl;?dr\\b",
    ],
    {
      planning: ["objective", "status", "milestones"],
      artifacts: ["completion_rate", "priority_focus", "blocked"],
      insights: ["recommendations", "progress"],
      knowledge: true,
    },
  ),
  rule(
    "team_resourcing",
    "medium",
    ["\\bteam\\b", "\\bcapacity\\b", "\\bresourc", "\\bbandwidth\\b", "\\bworkload\\b"],
    {
      planning: ["execution", "dependencies"],
      artifacts: ["owners_waiting", "priority_focus", "blocked"],
      insights: ["attention"],
    },
  ),
  rule("general_project_chat", "low", ["\\bproject\\b", "\\bworkspace\\b", "\\binitiative\\b", "\\bprogram\\b"], {
    planning: ["objective", "status"],
    artifacts: ["completion_rate", "priority_focus"],
    insights: ["recommendations"],
    knowledge: true,
  }),
];

export function matchIntentRule(question: string): IntentRule | null {
  return intentRules.find((entry) => entry.patterns.some((pattern) => pattern.test(question))) ?? null;
}
