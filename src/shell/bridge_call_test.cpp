/*
 * Runs decode_call on messages built by hand, with real descriptors and GVariants but no window.
 * keyed() or a literal Message describes what is sent, decode() packs it into the wire form, and
 * refusal() reduces the outcome to one string that a table of cases can compare. The first three
 * tests cover accepted calls, the others the three kinds of refusal. Most refusal cases differ
 * from an acceptable call in one respect, so the expected error points at one check.
 */
#include "shell/bridge_call.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "common/memory_file.h"
#include "shell/bridge_wire.h"
#include "shell/ipc_parts.h"

namespace tavorin::shell {
namespace {

const std::string kKey(64, 'a');

bool trusted(const std::string& key) { return key == kKey; }

// A message as the web process module would send it: the inline text (or none)
// and one descriptor per announced size. Descriptors stay open for the test.
struct Message {
  std::optional<std::string> text;
  std::vector<int> fds;
  std::vector<uint64_t> sizes;
};

// Releases the descriptor from its owner, so that it stays open after this returns and can be
// stored as a plain int in a Message.
int memory_file(const std::string& bytes) {
  auto file = sealed_memory_file_with(bytes);
  EXPECT_TRUE(file.ok());
  return file->fd.release();
}

// `rest` is spliced in right after the key, so it must be empty or start with a comma: keyed("")
// gives an object that holds the key and nothing else.
Message keyed(const std::string& rest, std::vector<std::string> parts = {}) {
  Message message{"{\"key\":\"" + kKey + "\"" + rest + "}", {}, {}};
  for (const auto& part : parts) {
    message.fds.push_back(memory_file(part));
    message.sizes.push_back(part.size());
  }
  return message;
}

// Sizes and descriptors are packed independently, without checking that they match, which lets the
// tests send a message with one but not the other.
Result<BridgeCall> decode(const Message& message) {
  GVariantBuilder sizes;
  g_variant_builder_init(&sizes, G_VARIANT_TYPE("at"));
  for (uint64_t size : message.sizes) g_variant_builder_add(&sizes, "t", static_cast<guint64>(size));
  // g_variant_new returns a floating reference; sinking it gives the autoptr a reference of its
  // own to drop.
  g_autoptr(GVariant) params = g_variant_ref_sink(g_variant_new(
      "(@ms@at)",
      g_variant_new_maybe(G_VARIANT_TYPE_STRING, message.text ? g_variant_new_string(message.text->c_str()) : nullptr),
      g_variant_builder_end(&sizes)));
  g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
  // Appending duplicates the descriptor, so the list closes its own copies and the test's stay
  // usable.
  for (int fd : message.fds) g_unix_fd_list_append(fds, fd, nullptr);
  return decode_call(params, fds, trusted);
}

// An accepted call yields its command name, which equals no error sentence, so a wrongly accepted
// case fails with a readable message.
std::string refusal(const Message& message) {
  auto call = decode(message);
  return call ? "accepted " + call->name : call.error();
}

TEST(BridgeCall, ACallOfThisLaunchIsDecodedWithItsBytesInPlace) {
  // The second part holds a zero byte, so its length is given explicitly; a plain literal would
  // end after two bytes. Its four bytes are two samples, and the subtype is what tells them from
  // ordinary bytes afterwards. The path ["samples",0] also covers a place inside an array.
  auto call = decode(keyed(R"(,"cmd":"save_document_blob","args":{"assetId":"a","data":null,"samples":[null]},)"
                           R"("bytes":[{"path":["data"],"kind":"u8"},{"path":["samples",0],"kind":"i16"}])",
                           {"\x01\x02\x03", std::string("\xff\x7f\x00\x80", 4)}));
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(call->name, "save_document_blob");
  EXPECT_EQ(call->args["assetId"], "a");
  EXPECT_EQ(call->args["data"].get_binary(), (std::vector<uint8_t>{1, 2, 3}));
  const auto& samples = call->args["samples"][0].get_binary();
  EXPECT_EQ(samples.subtype(), kInt16SamplesSubtype);
  EXPECT_EQ(samples.size(), 4u);
}

TEST(BridgeCall, LongTextsArePutBackAsStrings) {
  // Several scripts, and U+0000, which the page's strings may hold.
  const std::string text = std::string("Grüße, 東京 🚀 ") + std::string(1, '\0') + std::string(70000, 'z');
  // The first part has only 8 bytes, far below the 64 KiB at which the page must take a string
  // out: the decoder goes by the list and not by length. The number at index 0 has to survive next
  // to the replaced null.
  auto call = decode(keyed(R"(,"cmd":"workspace_db_select","args":{"query":null,"bindValues":[1,null]},)"
                           R"("bytes":[{"path":["query"],"kind":"text"},{"path":["bindValues",1],"kind":"text"}])",
                           {"SELECT ?", text}));
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(call->args["query"], "SELECT ?");
  EXPECT_EQ(call->args["bindValues"][0], 1);
  EXPECT_EQ(call->args["bindValues"][1].get<std::string>(), text);
}

TEST(BridgeCall, ALongTextArrivesAsTheFirstPart) {
  std::string text = "{\"key\":\"" + kKey + "\",\"cmd\":\"plugin:path|normalize\",\"args\":{\"path\":\"/x\"}}";
  // The one part is used up as the call's text, so no part is left and the JSON needs no "bytes"
  // list.
  Message message{std::nullopt, {memory_file(text)}, {text.size()}};
  auto call = decode(message);
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(call->name, "plugin:path|normalize");
  EXPECT_EQ(call->args["path"], "/x");
}

TEST(BridgeCall, RefusesAMessageWithoutThisLaunchsKey) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Each text is well-formed JSON with a command, so only the key can cause the refusal. The
  // shortened key has 63 characters, all of them matching.
  const Case cases[] = {
      {"no key", R"({"cmd":"probe_accelerator","args":{}})"},
      {"a wrong key", "{\"key\":\"" + std::string(64, 'b') + R"(","cmd":"probe_accelerator"})"},
      {"the key cut short", "{\"key\":\"" + kKey.substr(1) + R"(","cmd":"probe_accelerator"})"},
      {"a key that is not a text", R"({"key":7,"cmd":"probe_accelerator"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal({c.text, {}, {}}), kRefusedCall) << c.name;
}

TEST(BridgeCall, RefusesAMalformedMessage) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_EQ(write(pipe_ends[1], "abc", 3), 3);
  // A memory file past the part limit, sparse, so the test allocates nothing.
  int huge = memfd_create("huge", MFD_CLOEXEC);
  ASSERT_EQ(ftruncate(huge, static_cast<off_t>(kMaxPartBytes + 1)), 0);
  int unsealed = memfd_create("short", MFD_CLOEXEC);
  ASSERT_EQ(write(unsealed, "abc", 3), 3);

  // The announced size equals the file's real size, so the limit is what this case tests and not a
  // mismatch.
  Message huge_part = keyed(R"(,"cmd":"c","args":{"data":null},"bytes":[{"path":["data"],"kind":"u8"}])");
  huge_part.fds = {huge};
  huge_part.sizes = {kMaxPartBytes + 1};

  struct Case {
    const char* name;
    Message message;
  };
  // Cases that send "{}" have no key, yet expect the malformed sentence: the count of sizes and
  // descriptors is compared before the key is looked at. The pipe holds exactly the three bytes
  // announced, so only its type is wrong. From "no command" on, the key is right and the fault
  // lies in the command, the list or the part.
  const Case cases[] = {
      {"neither text nor parts", {std::nullopt, {}, {}}},
      {"a size without its descriptor", {"{}", {}, {3}}},
      {"a descriptor without its size", {"{}", {memory_file("abc")}, {}}},
      {"a size past the file's end", {std::nullopt, {unsealed}, {4}}},
      {"a pipe for a memory file", {std::nullopt, {pipe_ends[0]}, {3}}},
      {"a part over the limit", huge_part},
      {"text that is not JSON", {"{\"key\":", {}, {}}},
      {"JSON that is not an object", {"[1,2]", {}, {}}},
      {"no command", keyed("")},
      {"a command that is not a text", keyed(R"(,"cmd":["probe_accelerator"])")},
      {"bytes listed without their part",
       keyed(R"(,"cmd":"c","args":{"data":null},"bytes":[{"path":["data"],"kind":"u8"}])")},
      {"a part that no list names", keyed(R"(,"cmd":"c","args":{"data":null})", {"abc"})},
      {"a list that is not an array", keyed(R"(,"cmd":"c","args":{"data":null},"bytes":{"path":["data"]})", {"abc"})},
      {"an entry without a kind", keyed(R"(,"cmd":"c","args":{"data":null},"bytes":[{"path":["data"]}])", {"abc"})},
      {"an unknown kind",
       keyed(R"(,"cmd":"c","args":{"data":null},"bytes":[{"path":["data"],"kind":"f32"}])", {"abcd"})},
      {"samples of an odd byte count",
       keyed(R"(,"cmd":"c","args":{"data":null},"bytes":[{"path":["data"],"kind":"i16"}])", {"abc"})},
      {"bytes for a place that holds a value",
       keyed(R"(,"cmd":"c","args":{"data":5},"bytes":[{"path":["data"],"kind":"u8"}])", {"abc"})},
      {"bytes for a place that does not exist",
       keyed(R"(,"cmd":"c","args":{},"bytes":[{"path":["data",3],"kind":"u8"}])", {"abc"})},
      {"a text that is not UTF-8",
       keyed(R"(,"cmd":"c","args":{"q":null},"bytes":[{"path":["q"],"kind":"text"}])", {"ok \xc3\x28"})},
      {"a text for a place that holds a value",
       keyed(R"(,"cmd":"c","args":{"q":"x"},"bytes":[{"path":["q"],"kind":"text"}])", {"abc"})},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal(c.message), kMalformedMessage) << c.name;

  // A valid variant of another type must be turned away before it is unpacked, as must a null one.
  g_autoptr(GVariant) other_form = g_variant_ref_sink(g_variant_new("(s)", "{}"));
  EXPECT_EQ(decode_call(other_form, nullptr, trusted).error(), kMalformedMessage);
  EXPECT_EQ(decode_call(nullptr, nullptr, trusted).error(), kMalformedMessage);
  for (int fd : {pipe_ends[0], pipe_ends[1], huge, unsealed}) close(fd);
}

TEST(BridgeCall, RefusesJsonNestedTooDeepBeforeBuildingIt) {
  // The key is correct and the 600 arrays are all closed, so depth is the only fault. The distinct
  // error shows that it is not reported as plain malformed JSON.
  std::string deep =
      "{\"key\":\"" + kKey + "\",\"cmd\":\"c\",\"args\":{\"a\":" + std::string(600, '[') + std::string(600, ']') + "}}";
  EXPECT_EQ(refusal({deep, {}, {}}), kJsonTooDeep);
}

}  // namespace
}  // namespace tavorin::shell
