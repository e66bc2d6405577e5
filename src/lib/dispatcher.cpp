/*
 * Looks a command up in an index built from a table, runs its handler and passes the outcome to a
 * reply callback. A call goes from handle_invoke to handle_invoke_with, which picks the calling
 * thread or a pool, and then to run_command, which turns a value, an error or an exception into
 * one CommandReply. The index holds pointers into the table, so the table must outlive it and
 * every task started from it.
 */
#include "lib/dispatcher.h"

#include <atomic>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>

#include "common/startup_trace.h"

namespace tavorin::lib {
namespace {

CommandReply run_command(const CommandSpec& spec, CommandCall& call, ReplyForm form) {
  try {
    // Set before the handler runs, so the handler can already see which form its reply will take.
    call.bytes_apart = form == ReplyForm::kPartsApart;
    auto result = spec.handler(call);
    if (!result.ok()) return {false, result.error()};
    CommandReply reply = value_reply(std::move(result.value()), form);
    // Only a successful call hands over its files; on an error or exception they stay behind in
    // the call.
    reply.files = std::move(call.reply_files);
    return reply;
  } catch (const std::exception& e) {
    return {false, "Command " + call.name + " failed: " + e.what()};
  } catch (...) {
    return {false, "Command " + call.name + " failed."};
  }
}

}  // namespace

CommandReply value_reply(Json value, ReplyForm form) {
  if (form == ReplyForm::kText) return {true, dump_json(value)};
  // Both take_ calls edit the value in place, so they must come before dump_json.
  auto binaries = take_binaries(value);
  auto texts = take_long_texts(value, kLongTextBytes);
  return {true, dump_json(value), std::move(binaries), {}, std::move(texts)};
}

Status check_command_table(std::span<const CommandSpec> table) {
  std::set<std::string_view> seen;
  for (const auto& spec : table) {
    if (spec.name.size() < kMinCommandNameLength || spec.name.size() > kMaxCommandNameLength) {
      return fail("Command name \"" + std::string(spec.name) + "\" is outside the allowed lengths (" +
                  std::to_string(kMinCommandNameLength) + " to " + std::to_string(kMaxCommandNameLength) +
                  " characters)");
    }
    if (!seen.insert(spec.name).second) return fail("Command name \"" + std::string(spec.name) + "\" is listed twice");
  }
  return ok_status();
}

CommandIndex::CommandIndex(std::span<const CommandSpec> table) {
  // Must come before the loop: a name's length is used directly as an array index, and 43 would be
  // past the last slot, 42.
  if (auto checked = check_command_table(table); !checked) throw std::logic_error(checked.error());
  for (const auto& spec : table) by_length_[spec.name.size()].push_back(&spec);
}

const CommandSpec* CommandIndex::find(std::string_view name) const {
  if (name.size() < kMinCommandNameLength || name.size() > kMaxCommandNameLength) return nullptr;
  for (const CommandSpec* spec : by_length_[name.size()]) {
    if (spec->name == name) return spec;
  }
  return nullptr;
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

bool handle_invoke_with(const CommandIndex& index, App& app, std::string_view name, Json args, ReplyFn reply,
                        ReplyForm form) {
  const CommandSpec* spec = index.find(name);
  if (!spec) return false;
  if (spec->mode == CommandMode::kInline) {
    CommandCall call{app, std::string(name), std::move(args)};
    reply(run_command(*spec, call, form));
    return true;
  }
  TaskPool& pool = spec->mode == CommandMode::kBlocking ? app.blocking() : app.tasks();
  // The task may start after the caller has returned, so it owns a copy of the name instead of the
  // view. It is mutable because name and args are moved out again.
  pool.spawn([spec, &app, form, name = std::string(name), args = std::move(args), reply = std::move(reply)]() mutable {
    CommandCall call{app, std::move(name), std::move(args)};
    reply(run_command(*spec, call, form));
  });
  return true;
}

namespace {

// The first calls of a run, as start-up marks: which commands the first page
// waits for, and when they reach the core.
void mark_early_call(std::string_view name) {
  static std::atomic<int> marked{0};
  constexpr int kEarlyCalls = 40;
  // fetch_add gives the count before the call, so 0 to 39 are marked. With tracing off the counter
  // does not move.
  if (startup_trace_enabled() && marked.fetch_add(1) < kEarlyCalls) mark_startup("command:" + std::string(name));
}

}  // namespace

bool handle_invoke(App& app, std::string_view name, Json args, ReplyFn reply, ReplyForm form) {
  static const CommandIndex index(command_table());
  mark_early_call(name);
  return handle_invoke_with(index, app, name, std::move(args), std::move(reply), form);
}

}  // namespace tavorin::lib
