// The form of the bridge's messages between the web process module
// (page_extension/) and the window. Header only: the module is built apart
// from the core and shares nothing else with it.
//
// A call is one user message named kCallMessage with parameters kCallType:
//   (ms text, at part sizes), the parts passed as memory files in order.
// The text is the call's JSON; when it is kTextPartThreshold bytes or longer it
// is absent and travels as the first part instead. The other parts are the byte
// values and the strings of kTextPartThreshold bytes or more (UTF-8) that the
// page left out of the JSON, in the order its "bytes" list names them.
// The reply has parameters kReplyType:
//   (b ok, ms text, s paths, u texts, at part sizes)
// where text is the value's JSON (or the error sentence), absent when it is the
// first part, and paths is the JSON array of where each further part goes in the
// value ("" when there are none). The first `texts` further parts are strings
// (UTF-8), the rest bytes.
#pragma once

#include <cstddef>

namespace tavorin::shell::wire {

inline constexpr const char* kCallMessage = "tavorin-ipc";
inline constexpr const char* kCallType = "(msat)";
inline constexpr const char* kReplyType = "(bmssuat)";
// The function the module gives the app's top-level page, taken (and removed
// from the window object) by the bridge script before any page script runs.
inline constexpr const char* kSendFunction = "__TAVORIN_SEND__";
inline constexpr size_t kTextPartThreshold = 64 * 1024;

}  // namespace tavorin::shell::wire
