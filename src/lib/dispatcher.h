// The command dispatcher: finds a command by name and runs it inline on the
// calling (main) thread or as one task on the application's task pool.
//
// Matching is exact and case-sensitive: first the name's length selects the
// commands of that length, then the bytes are compared. Nothing is allocated
// before a match. An unknown name is not handled; the caller answers
// "Command NAME not found".
#pragma once

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/command.h"
#include "common/json.h"
#include "common/result.h"

namespace tavorin::lib {

// kInline runs on the main thread, kTask on a worker of the task pool. kBlocking
// is for a command whose whole work blocks (a database call): it runs on the
// blocking pool at once, instead of on a task that only waits for that pool.
enum class CommandMode { kInline, kTask, kBlocking };
using CommandHandler = Result<Json> (*)(CommandCall& call);

struct CommandSpec {
  std::string_view name;
  CommandMode mode;
  CommandHandler handler;
};

// The program's commands, one line each (command_table.cpp).
std::span<const CommandSpec> command_table();

// A finished call: the JSON text of the value, or the error sentence. With
// ReplyForm::kPartsApart, `files` (bytes the command put in memory files
// itself) and `binaries` hold the value's bytes, `texts` its strings of
// kLongTextBytes or more, and the text has null where each of them was.
struct CommandReply {
  bool ok;
  std::string body;
  std::vector<BinaryPart> binaries = {};
  std::vector<ReplyFilePart> files = {};
  std::vector<TextPart> texts = {};
};
using ReplyFn = std::function<void(CommandReply)>;

// How a reply carries bytes and long texts: inside the text (a line of text is
// all the headless runner can send), or apart from it (the window's bridge moves
// them as they are).
enum class ReplyForm { kText, kPartsApart };
inline constexpr size_t kLongTextBytes = 64 * 1024;

// The reply that answers `value` in the given form.
CommandReply value_reply(Json value, ReplyForm form);

inline constexpr size_t kMinCommandNameLength = 8;
inline constexpr size_t kMaxCommandNameLength = 42;

// Ok when every name is within the allowed lengths and no name is there twice;
// otherwise the sentence that names the first fault. Start-up refuses a table
// that fails, so no command is silently unreachable.
Status check_command_table(std::span<const CommandSpec> table);

class CommandIndex {
 public:
  // The table must pass check_command_table; a table that does not is a bug and
  // throws std::logic_error with the check's sentence.
  explicit CommandIndex(std::span<const CommandSpec> table);
  const CommandSpec* find(std::string_view name) const;

 private:
  std::array<std::vector<const CommandSpec*>, kMaxCommandNameLength + 1> by_length_;
};

// The sentence the bridge answers for a name no command has.
std::string command_not_found(std::string_view name);

// Dispatches one call of the program's own commands. Returns false (and does not
// reply) when the name is unknown. Main thread only: inline commands run here.
bool handle_invoke(App& app, std::string_view name, Json args, ReplyFn reply, ReplyForm form = ReplyForm::kText);
// The same against another table (tests).
bool handle_invoke_with(const CommandIndex& index, App& app, std::string_view name, Json args, ReplyFn reply,
                        ReplyForm form = ReplyForm::kText);

}  // namespace tavorin::lib
