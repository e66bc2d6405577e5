/*
 * Tests lookup, fallbacks and the content security policy, first on small tables built in memory
 * and last on the table built into the program. FixtureAssets packs plain files into one blob with
 * a null-ended entry table and hash list, the form EmbeddedFiles takes. Those tables hold bare
 * pointers into the fixture, so a test keeps its fixture alive beside the EmbeddedFiles and adds
 * hashes before calling data().
 */
#include "shell/embedded_files.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <map>
#include <string>
#include <vector>

#include "shell/app_config.h"

namespace tavorin::shell {
namespace {

// A small table in the generator's format, built from plain files.
class FixtureAssets {
 public:
  explicit FixtureAssets(std::map<std::string, std::string> files) : files_(std::move(files)) {
    for (const auto& [path, content] : files_) {
      std::string packed(BrotliEncoderMaxCompressedSize(content.size()) + 16, '\0');
      // The size goes in as the buffer's capacity and comes back as the packed length; only that
      // many bytes join the blob.
      size_t size = packed.size();
      BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                            reinterpret_cast<const uint8_t*>(content.data()), &size,
                            reinterpret_cast<uint8_t*>(packed.data()));
      // The offset is the blob's length before the append: if the first file packs to 40 bytes,
      // the second entry starts at 40. The path stays null until paths_ has stopped growing.
      entries_.push_back({nullptr, blob_.size(), size, content.size()});
      blob_.append(packed.data(), size);
      paths_.push_back(path);
    }
    // Pointers are taken only now, because a growing vector moves its strings and would leave
    // earlier c_str() results dangling.
    for (size_t i = 0; i < entries_.size(); ++i) entries_[i].path = paths_[i].c_str();
    entries_.push_back({nullptr, 0, 0, 0});
    hashes_.push_back(nullptr);
  }
  void add_hash(std::string hash) {
    hash_storage_.push_back(std::move(hash));
    hashes_.clear();
    // Adding to hash_storage_ may have moved the strings, so the whole pointer list is rebuilt,
    // with its closing null.
    for (auto& h : hash_storage_) hashes_.push_back(h.c_str());
    hashes_.push_back(nullptr);
  }
  EmbeddedAssetData data() const {
    return {reinterpret_cast<const unsigned char*>(blob_.data()), entries_.data(), hashes_.data()};
  }

 private:
  std::map<std::string, std::string> files_;
  std::vector<std::string> paths_;
  std::string blob_;
  std::vector<EmbeddedAssetEntry> entries_;
  std::vector<std::string> hash_storage_;
  std::vector<const char*> hashes_;
};

std::string sha256_source(const std::string& content) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
  unsigned char b64[64];
  // The 32 digest bytes become 44 base64 characters plus a terminating zero, which n does not
  // count. The single quotes added below belong to the policy's syntax.
  int n = EVP_EncodeBlock(b64, digest, sizeof digest);
  return "'sha256-" + std::string(reinterpret_cast<char*>(b64), n) + "'";
}

const std::string kIndex = "<!doctype html><div id=\"root\"></div>";
const std::string kScript = "console.log('app');";

// Covers an exact key, a percent-encoded key, an added .html, a folder's index.html and the last
// resort, /index.html. A missing script also gets the index page, as text/html.
TEST(EmbeddedFiles, LookupAndFallbacks) {
  FixtureAssets assets({{"/index.html", kIndex},
                        {"/assets/index-abc.js", kScript},
                        {"/ollama_logo.png", "PNGDATA"},
                        {"/docs/index.html", "docs"},
                        {"/about.html", "about"},
                        {"/with space.txt", "spaced"}});
  EmbeddedFiles files(assets.data());
  struct Case {
    const char* request;
    const char* served_key;
    const char* mime;
    bool has_policy;
  } cases[] = {
      {"/", "/index.html", "text/html", true},
      {"", "/index.html", "text/html", true},
      {"/projects/1", "/index.html", "text/html", true},
      {"/assets/missing-chunk.js", "/index.html", "text/html", true},
      {"/assets/index-abc.js", "/assets/index-abc.js", "text/javascript", false},
      {"/ollama_logo.png", "/ollama_logo.png", "image/png", false},
      {"/about", "/about.html", "text/html", true},
      {"/docs/", "/docs/index.html", "text/html", true},
      {"/with%20space.txt", "/with space.txt", "text/plain", false},
  };
  for (const auto& c : cases) {
    auto served = files.serve(c.request);
    // Stops the test here on an empty result, since the next lines dereference it.
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->key, c.served_key) << c.request;
    EXPECT_EQ(served->mime_type, c.mime) << c.request;
    EXPECT_EQ(served->content_security_policy.has_value(), c.has_policy) << c.request;
  }
  EXPECT_EQ(files.serve("/assets/index-abc.js")->bytes, kScript);
  EXPECT_EQ(files.serve("/")->bytes, kIndex);
}

// The fallback needs /index.html in the table: without it an unknown path yields nothing, while an
// exact key is still served.
TEST(EmbeddedFiles, NothingIsServedWithoutAnIndex) {
  FixtureAssets assets(std::map<std::string, std::string>{{"/logo.png", "PNG"}});
  EmbeddedFiles files(assets.data());
  EXPECT_FALSE(files.serve("/missing"));
  EXPECT_TRUE(files.serve("/logo.png"));
}

TEST(EmbeddedFiles, PolicyCarriesTheScriptHashesAfterSelf) {
  FixtureAssets assets({{"/index.html", kIndex}, {"/assets/index-abc.js", kScript}});
  assets.add_hash(sha256_source(kScript));
  EmbeddedFiles files(assets.data());
  auto policy = *files.serve("/")->content_security_policy;
  // The closing semicolon shows that nothing follows the hash in script-src.
  EXPECT_NE(policy.find("script-src 'self' " + sha256_source(kScript) + ";"), std::string::npos) << policy;
  // rfind from position 0 can only match at the start, so this pins the policy's first directives.
  EXPECT_EQ(policy.rfind("default-src 'self'; script-src", 0), 0u) << policy;
  EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline'"), std::string::npos);
  EXPECT_NE(policy.find("http://127.0.0.1:* http://localhost:* http://[::1]:* ws://127.0.0.1:*"), std::string::npos);
  // The article reader's frame may show a publisher's page.
  EXPECT_NE(policy.find("; frame-src 'self' http: https:;"), std::string::npos) << policy;
  EXPECT_NE(policy.find("object-src 'none'; frame-ancestors 'none'; base-uri 'self'; form-action 'self'"),
            std::string::npos);
}

TEST(EmbeddedFiles, TheBuiltFrontEndIsComplete) {
  EmbeddedFiles files(embedded_asset_data());
  auto index = files.serve("/");
  ASSERT_TRUE(index);
  EXPECT_NE(index->bytes.find("<div id=\"root\">"), std::string::npos);
  // The page names its entry module for its outline script to start; that
  // module and the script are both among the embedded files.
  const std::string entry_tag = "<meta name=\"front-end-entry\" content=\"";
  auto entry_at = index->bytes.find(entry_tag);
  ASSERT_NE(entry_at, std::string::npos);
  // Moves from the tag to the first character of its content value; the substring then runs up to
  // the next quote.
  entry_at += entry_tag.size();
  auto entry = index->bytes.substr(entry_at, index->bytes.find('"', entry_at) - entry_at);
  auto module = files.serve(entry);
  ASSERT_TRUE(module) << entry;
  // A successful serve proves little, because a missing path would be answered with /index.html;
  // the key shows that the module itself was found.
  EXPECT_EQ(module->key, entry);
  EXPECT_EQ(module->mime_type, "text/javascript");
  auto outline_script = files.serve("/starting-outline.js");
  ASSERT_TRUE(outline_script);
  EXPECT_EQ(outline_script->key, "/starting-outline.js");
  EXPECT_FALSE(files.script_hashes().empty());
}

}  // namespace
}  // namespace tavorin::shell
