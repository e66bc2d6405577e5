// Decoding one call of the bridge from the user message the web process module
// sent (form in bridge_wire.h): its text and parts, the key check, and the byte
// values and long texts put back where the page took them out. GLib only, so every refusal can
// be tested without a window.
//
// Everything in the message is untrusted: a web process that misbehaves may
// send any parameters and descriptors. Each fault is answered with a sentence
// and nothing else happens: no command runs, nothing is read past a part's end.
#pragma once

#include <gio/gunixfdlist.h>
#include <glib.h>

#include <functional>
#include <string>

#include "common/json.h"
#include "common/result.h"

namespace tavorin::shell {

inline constexpr const char* kRefusedCall = "IPC request refused.";

struct BridgeCall {
  std::string name;
  Json args;
};

// Whether a key names this launch's bridge (and the sender may call at all).
using KeyCheck = std::function<bool(const std::string& key)>;

// Errors: "Malformed IPC message." for parameters of another form, parts that
// do not match their sizes, JSON that is not an object, a "bytes" list that
// does not fit the parts, or a text part that is not UTF-8; kJsonTooDeep;
// "IPC request refused." without a key that `trusted` accepts.
Result<BridgeCall> decode_call(GVariant* params, GUnixFDList* fds, const KeyCheck& trusted);

}  // namespace tavorin::shell
