/*
 * Runs the probes against a scripted nvidia-smi and temporary fixture files, so that the expected
 * values do not depend on the machine. FakeTools changes PATH for the whole process and puts it
 * back when it is destroyed, so it must outlive the probes that rely on it. hardware_summary still
 * runs whichever lspci the machine has, which is why its gpu text is not asserted.
 */
#include "common/platform_probes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tavorin {
namespace {

namespace fs = std::filesystem;

// 1073741823 is one byte short of 1 GiB. The largest 64-bit value rounds to 2^64 as a double, and
// 2^64 / 2^30 is 17179869184. 1181116006 is just under 1.1 * 2^30 and rounds to 1.1.
TEST(TotalMemory, Formatting) {
  const std::pair<const char*, const char*> cases[] = {
      {"17179869184", "16.0 GB"},
      {"+17179869184", "16.0 GB"},
      {"1073741824", "1.0 GB"},
      {"1073741823", "Unknown RAM"},
      {"", "Unknown RAM"},
      {"+", "Unknown RAM"},
      {"12a", "Unknown RAM"},
      {"-5", "Unknown RAM"},
      {"18446744073709551615", "17179869184.0 GB"},
      {"18446744073709551616", "Unknown RAM"},
      {"1181116006", "1.1 GB"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(format_total_memory(input), expected) << input;
}

// Puts a fake nvidia-smi first on PATH for the lifetime of the object.
class FakeTools {
 public:
  // The process id in the folder name keeps test processes that run at the same time apart.
  FakeTools() : dir_(fs::temp_directory_path() / ("tavorin-probe-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old PATH stays behind the fake folder, so commands inside a script, such as sleep, are
    // still found.
    setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
  }
  ~FakeTools() {
    setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(dir_);
  }
  void nvidia_smi(const std::string& body) {
    auto path = dir_ / "nvidia-smi";
    // The unnamed stream closes at the end of this statement. The script is then complete on disk,
    // and no longer open for writing, which would stop it from being executed.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // A new file from ofstream has no execute permission, and without it the fake could not be
    // run.
    chmod(path.c_str(), 0755);
  }
  fs::path dir() const { return dir_; }

 private:
  fs::path dir_;
  std::string old_path_;
};

// The default ROCm folder may exist on the machine that runs the tests, so it is replaced by a
// path that does not.
ProbeRoots roots_without_rocm() {
  ProbeRoots roots;
  roots.rocm = "/nonexistent/rocm";
  return roots;
}

// The second row separates available from recommended: the tool exits 0 but names no card, so CUDA
// is available while the CPU is recommended.
TEST(AcceleratorOptions, FollowTheDetectedGraphics) {
  FakeTools tools;
  struct Case {
    const char* name;
    const char* script;
    bool rocm_folder;
    std::optional<std::string> kind;
    std::string gpu_name;
    bool cuda_available, cpu_recommended, cuda_recommended, rocm_recommended;
  } cases[] = {
      {"nvidia driver", "echo 'RTX 4090'", false, "cuda", "NVIDIA RTX 4090 (CUDA)", true, false, true, false},
      {"driver prints nothing", "exit 0", false, std::nullopt, "CPU only", true, true, false, false},
      {"driver fails, rocm present", "exit 9", true, "rocm", "AMD GPU (ROCm)", false, false, false, true},
      {"nothing", "exit 9", false, std::nullopt, "CPU only", false, true, false, false},
  };
  for (const auto& c : cases) {
    tools.nvidia_smi(c.script);
    ProbeRoots roots = roots_without_rocm();
    // The probe asks only whether the path exists, so any existing folder can play the ROCm
    // installation.
    if (c.rocm_folder) roots.rocm = tools.dir().string();
    auto gpu = detect_gpu(roots);
    EXPECT_EQ(gpu.kind, c.kind) << c.name;
    EXPECT_EQ(gpu.name, c.gpu_name) << c.name;
    auto options = accelerator_options(roots);
    // ASSERT leaves the test here on a wrong size, before the indexing below could run past the
    // end.
    ASSERT_EQ(options.size(), 5u);
    EXPECT_EQ(options[0].id, "cpu");
    EXPECT_EQ(options[1].id, "metal");
    EXPECT_EQ(options[2].id, "cuda");
    EXPECT_EQ(options[3].id, "vulkan");
    EXPECT_EQ(options[4].id, "rocm");
    EXPECT_EQ(options[2].available, c.cuda_available) << c.name;
    EXPECT_EQ(options[0].recommended, c.cpu_recommended) << c.name;
    EXPECT_EQ(options[2].recommended, c.cuda_recommended) << c.name;
    EXPECT_EQ(options[4].recommended, c.rocm_recommended) << c.name;
    // Counting over the whole list also catches a stray recommendation on Metal or Vulkan, which
    // the checks above do not look at.
    int recommended = 0;
    for (const auto& o : options) recommended += o.recommended;
    EXPECT_EQ(recommended, 1) << c.name;
  }
}

TEST(AcceleratorOptions, AHungToolIsCutOffAtItsTimeLimit) {
  FakeTools tools;
  tools.nvidia_smi("sleep 30");
  auto start = std::chrono::steady_clock::now();
  auto gpu = detect_gpu(roots_without_rocm());
  EXPECT_EQ(gpu.name, "CPU only");
  // The bound lies below the script's 30 seconds, so passing shows that the wait was cut short.
  // detect_gpu runs the tool once; accelerator_options would wait for it twice.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(25));
}

TEST(HardwareSummary, ReadsTheSystemFilesWithFallbacks) {
  auto dir = fs::temp_directory_path() / ("tavorin-hw-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "os-release") << "NAME=Debian\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n";
  // Two processors with different names show that the first matching line wins.
  std::ofstream(dir / "cpuinfo")
      << "processor\t: 0\nmodel name\t: Example CPU @ 3.00GHz\n\nprocessor\t: 1\nmodel name\t: Other\n";
  // 16777216 kB * 1024 is 17179869184 bytes, which is 16.0 GB.
  std::ofstream(dir / "meminfo") << "MemTotal:       16777216 kB\nMemFree: 1 kB\n";
  ProbeRoots roots{(dir / "os-release").string(), (dir / "cpuinfo").string(), (dir / "meminfo").string(),
                   "/nonexistent"};
  auto summary = hardware_summary(roots);
  EXPECT_EQ(summary.os, "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(summary.cpu, "Example CPU @ 3.00GHz");
  EXPECT_EQ(summary.ram, "16.0 GB");
  // Position 0 means that the text starts with this key, so the test also fixes the key order.
  EXPECT_EQ(dump_json(to_json(summary)).find("{\"os\":"), 0u);

  ProbeRoots missing{"/nonexistent/a", "/nonexistent/b", "/nonexistent/c", "/nonexistent/d"};
  auto fallback = hardware_summary(missing);
  EXPECT_EQ(fallback.os, "Linux");
  EXPECT_EQ(fallback.cpu, "x86_64");
  EXPECT_EQ(fallback.ram, "Unknown RAM");
  EXPECT_EQ(read_cpu_name(missing), "x86_64");
  fs::remove_all(dir);
}

TEST(AcceleratorProbe, IsTheConstantOfThisBuild) {
  // Vulkan is offered exactly when the speech recogniser has its backend.
#ifdef TAVORIN_WHISPER_VULKAN
  const std::string vulkan = "true";
#else
  const std::string vulkan = "false";
#endif
  // Compared as text, so key order and spacing count as well as the values.
  EXPECT_EQ(dump_json(accelerator_probe_json()),
            R"({"metal":false,"vulkan":)" + vulkan + R"(,"vulkanBeta":false,"cuda":false,"hip":false})");
}

}  // namespace
}  // namespace tavorin
