/*
 * Checks the installer at two depths: against FakeTrendsPython, whose log shows the arguments and
 * requirements pip was given, and against a real virtual environment with pip reading wheels from
 * a local folder. Environment variables steer both the fake and the real pip. They belong to the
 * whole process, so the tests set them before the calls they are meant for and unset them
 * afterwards.
 */
#include "lib/trends/trends_install.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/child_process.h"
#include "testing/cpp/fake_trends_python.h"
#include "testing/cpp/reply_checks.h"

namespace tavorin::lib::trends {
namespace {

namespace fs = std::filesystem;
using testing::fakes::FakeTrendsPython;

// 64 digits, the length of a SHA-256 in hex. The test looks for it in the log as plain text.
constexpr char kHash[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(TrendsInstall, AsksPipForTheOneWheelWithItsHashWhenTheBuildPinsOne) {
  FakeTrendsPython fake;
  TrendsInstall install;
  install.venv = fake.venv();
  install.requirements = {{"pytrends-modern", "0.2.13", kHash}};
  auto status = install_trends_dependencies(install);
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ((*status)["moduleName"], "pytrends_modern");
  std::string log = fake.log();
  EXPECT_NE(log.find("argv: -m pip install --require-hashes --no-deps --only-binary :all: -r "), std::string::npos)
      << log;
  EXPECT_NE(log.find(std::string("requirements: pytrends-modern==0.2.13 --hash=sha256:") + kHash), std::string::npos)
      << log;

  // Without a known hash the release is still pinned and taken only as a wheel.
  install.requirements = {{"pytrends-modern", "0.2.13", ""}};
  ASSERT_TRUE(install_trends_dependencies(install).ok());
  // This text cannot match the first install's line, which has --require-hashes between install
  // and --no-deps, so it proves that the second run left the flag out.
  EXPECT_NE(fake.log().find("argv: -m pip install --no-deps --only-binary :all: -r "), std::string::npos);
  EXPECT_EQ(trends_requirements().at(0).name, "pytrends-modern");
}

TEST(TrendsInstall, ReportsWhatPipSaid) {
  FakeTrendsPython fake;
  TrendsInstall install;
  install.venv = fake.venv();
  // Stays set for the three installs below; only the error text changes between them.
  setenv("TAVORIN_FAKE_PIP_EXIT", "1", 1);
  setenv("TAVORIN_FAKE_PIP_ERROR",
         "WARNING: Retrying (Retry(total=0)) after connection broken: /simple/pytrends-modern/\n"
         "ERROR: Could not find a version that satisfies the requirement pytrends-modern==0.2.13\n"
         "ERROR: No matching distribution found for pytrends-modern==0.2.13\n",
         1);
  // The WARNING line is dropped and the two ERROR lines are joined by a newline, with none at the
  // end.
  EXPECT_EQ(install_trends_dependencies(install).error(),
            "Could not install Google Trends dependencies: ERROR: Could not find a version that satisfies the "
            "requirement pytrends-modern==0.2.13\nERROR: No matching distribution found for pytrends-modern==0.2.13");
  // No line starts with ERROR:, so the whole text is used, trimmed to "pip broke".
  setenv("TAVORIN_FAKE_PIP_ERROR", "  pip broke\n", 1);
  EXPECT_EQ(install_trends_dependencies(install).error(), "Could not install Google Trends dependencies: pip broke");
  setenv("TAVORIN_FAKE_PIP_ERROR", "", 1);
  EXPECT_EQ(install_trends_dependencies(install).error(),
            "Could not install Google Trends dependencies: pip exited without an error message.");
  // Both must be gone before the registered command runs below, or it would meet the forced
  // failure too.
  unsetenv("TAVORIN_FAKE_PIP_EXIT");
  unsetenv("TAVORIN_FAKE_PIP_ERROR");
  testing::TestApp test;
  Json status = testing::value_of(testing::call_registered(test.app, "install_google_search_trends_dependencies", {}));
  EXPECT_EQ(status["available"], true);
}

// A wheel for the test, built by Python's own zipfile; answers its SHA-256.
std::string write_wheel(const fs::path& folder, const std::string& version, const std::string& marker) {
  // The wheel needs a RECORD that lists each file with its unpadded URL-safe base64 SHA-256 and
  // its size; RECORD lists itself with both fields empty. The printed hash is taken only after the
  // with block has closed the archive, since closing writes the zip directory and so changes the
  // bytes. The raw string leaves the \n escapes for Python to interpret.
  const std::string script = R"(
import base64, hashlib, sys, zipfile
folder, version, marker = sys.argv[1:4]
info = f"pytrends_modern-{version}.dist-info"
files = {
    "pytrends_modern/__init__.py": f"MARKER = {marker!r}\n",
    "pytrends_modern/request.py": "class TrendReq:\n    pass\n",
    f"{info}/METADATA": f"Metadata-Version: 2.1\nName: pytrends-modern\nVersion: {version}\n",
    f"{info}/WHEEL": "Wheel-Version: 1.0\nGenerator: tavorin-test\nRoot-Is-Purelib: true\nTag: py3-none-any\n",
}
def digest(data):
    return base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
record = "".join(f"{n},sha256={digest(c.encode())},{len(c.encode())}\n" for n, c in files.items())
files[f"{info}/RECORD"] = record + f"{info}/RECORD,,\n"
path = f"{folder}/pytrends_modern-{version}-py3-none-any.whl"
with zipfile.ZipFile(path, "w") as wheel:
    for name, content in files.items():
        wheel.writestr(name, content)
print(hashlib.sha256(open(path, "rb").read()).hexdigest())
)";
  ChildOptions options;
  options.time_limit = std::chrono::seconds(60);
  ChildOutput out = run_child({"/usr/bin/python3", "-c", script, folder.string(), version, marker}, options);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so does not compile in a
  // function that returns a string.
  EXPECT_EQ(out.exit_status, 0);
  // print ends its line with a newline, which would otherwise split the requirement line the hash
  // is put into.
  std::string hash = out.stdout_text;
  while (!hash.empty() && hash.back() == '\n') hash.pop_back();
  return hash;
}

TEST(TrendsInstall, ARealEnvironmentTakesOnlyTheWheelThatMatchesThePin) {
  testing::TempDir data;
  testing::TempDir wheels;
  // Together these keep pip off the network: no package index, only the wheels in the temporary
  // folder. They reach pip through the environment the child inherits.
  setenv("PIP_NO_INDEX", "1", 1);
  setenv("PIP_FIND_LINKS", wheels.path().c_str(), 1);
  TrendsInstall install;
  install.venv = data.path() / "google-trends" / "venv";
  install.system_python = "/usr/bin/python3";
  install.pip_cache = data.path() / "pip-cache";
  install.time_limit = std::chrono::minutes(5);

  const std::string expected = write_wheel(wheels.path(), "0.2.13", "expected");
  // A well-formed hash that does not belong to the wheel: pip finds release 0.2.13 and must then
  // refuse it over the hash alone.
  install.requirements = {{"pytrends-modern", "0.2.13", std::string(64, 'a')}};
  auto refused = install_trends_dependencies(install);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().rfind("Could not install Google Trends dependencies: ", 0), 0u) << refused.error();
  EXPECT_NE(refused.error().find("DO NOT MATCH THE HASHES"), std::string::npos) << refused.error();
  // The refusal comes from the pip step, so the environment made before it remains, and the two
  // installs below reuse it.
  EXPECT_TRUE(fs::exists(install.venv / "bin" / "python3"));

  // Now the hash is right but the folder has no 0.2.14, so the exact version must fail by itself
  // instead of settling for 0.2.13.
  install.requirements = {{"pytrends-modern", "0.2.14", expected}};
  auto wrong_release = install_trends_dependencies(install);
  ASSERT_FALSE(wrong_release.ok());
  EXPECT_NE(wrong_release.error().find("pytrends-modern==0.2.14"), std::string::npos) << wrong_release.error();

  install.requirements = {{"pytrends-modern", "0.2.13", expected}};
  auto installed = install_trends_dependencies(install);
  // Unset before the assertion, since a failing ASSERT leaves the test at once and would carry the
  // settings into later tests.
  unsetenv("PIP_NO_INDEX");
  unsetenv("PIP_FIND_LINKS");
  ASSERT_TRUE(installed.ok()) << installed.error();
  // Compared as exact text, so the order of the keys counts, and pythonCommand must name the
  // environment's interpreter, not the system's.
  EXPECT_EQ(dump_json(*installed),
            R"({"available":true,"pythonCommand":")" + (install.venv / "bin/python3").string() +
                R"(","moduleName":"pytrends_modern","message":"Google Trends dependencies are installed."})");
}

}  // namespace
}  // namespace tavorin::lib::trends
