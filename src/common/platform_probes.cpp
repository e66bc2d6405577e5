/*
 * Describes the machine by reading small system files and running nvidia-smi and lspci as child
 * processes, then reducing their text to names and options. The helpers return nullopt when a
 * source is missing or unusable, and their callers put a fixed text in its place.
 * accelerator_options builds on detect_gpu for its recommendation but decides availability
 * separately. Nothing is cached, so a repeated probe reads its files and runs its tools again.
 */
#include "common/platform_probes.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/child_process.h"

namespace tavorin {
namespace {

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n\f\v");
  // Text of nothing but whitespace ends here; going on would pass npos to substr, which throws.
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(b, e - b + 1));
}

// Reads to the end of the stream instead of asking for a size first, because files under /proc
// report a size of 0. An empty file gives an empty string, not nullopt.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The value after "key" and a separator (":" or "=") on the first matching line.
std::optional<std::string> field_of(const std::string& text, const std::string& key, char separator) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    auto sep = line.find(separator);
    // The key must match whole after trimming, so the tab in "model name\t: X" does no harm and a
    // line keyed "model" is passed over. The split is at the first separator, so later ones stay
    // in the value.
    if (sep == std::string::npos || trim(line.substr(0, sep)) != key) continue;
    std::string value = trim(line.substr(sep + 1));
    // A lone quote is both front and back of its text; the length check keeps it from passing as a
    // pair.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    // An empty value does not end the search, so a later line with the same key can still supply
    // one.
    if (!value.empty()) return value;
  }
  return std::nullopt;
}

ChildOutput run_nvidia_smi() { return run_child({"nvidia-smi", "--query-gpu=name", "--format=csv,noheader"}); }

// The first display controller that lspci reports ("VGA compatible controller",
// "3D controller", "Display controller").
std::optional<std::string> first_video_controller() {
  auto out = run_child({"lspci", "-mm"});
  if (!out.started || out.exit_status != 0) return std::nullopt;
  std::istringstream lines(out.stdout_text);
  std::string line;
  while (std::getline(lines, line)) {
    // lspci -mm: slot "class" "vendor" "device" ...
    std::vector<std::string> quoted;
    // i stands on an opening quote and end on its closing one. The next search starts past end, so
    // a closing quote is never taken for an opening one. An unpaired quote stops the scan and
    // keeps the fields found so far.
    for (size_t i = line.find('"'); i != std::string::npos;) {
      size_t end = line.find('"', i + 1);
      if (end == std::string::npos) break;
      quoted.push_back(line.substr(i + 1, end - i - 1));
      i = line.find('"', end + 1);
    }
    if (quoted.size() < 3) continue;
    const auto& cls = quoted[0];
    if (cls.find("VGA") != std::string::npos || cls.find("3D") != std::string::npos ||
        cls.find("Display") != std::string::npos)
      return trim(quoted[1] + " " + quoted[2]);
  }
  return std::nullopt;
}

}  // namespace

std::string format_total_memory(const std::string& text) {
  std::string digits = text;
  if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
  if (digits.empty()) return "Unknown RAM";
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return "Unknown RAM";
    unsigned d = static_cast<unsigned>(c - '0');
    // Tests for overflow before multiplying. For 18446744073709551616 the last digit is 6 and the
    // limit is 1844674407370955160, one less than value, so the text is refused; with a last digit
    // of 5 the limit equals value and it passes.
    if (value > (UINT64_MAX - d) / 10) return "Unknown RAM";
    value = value * 10 + d;
  }
  double gib = std::ldexp(static_cast<double>(value), -30);
  // Compared before rounding: 1073741823 bytes would otherwise print as "1.0 GB".
  if (gib < 1.0) return "Unknown RAM";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f GB", gib);
  return buffer;
}

std::string read_cpu_name(const ProbeRoots& roots) {
  auto text = read_file(roots.cpuinfo);
  if (!text) return "x86_64";
  return field_of(*text, "model name", ':').value_or("x86_64");
}

PlatformHardwareSummary hardware_summary(const ProbeRoots& roots) {
  PlatformHardwareSummary s;
  auto os_release = read_file(roots.os_release);
  s.os = os_release ? field_of(*os_release, "PRETTY_NAME", '=').value_or("Linux") : "Linux";
  s.cpu = read_cpu_name(roots);
  s.gpu = first_video_controller().value_or("Unknown GPU");
  s.ram = "Unknown RAM";
  if (auto meminfo = read_file(roots.meminfo)) {
    if (auto total = field_of(*meminfo, "MemTotal", ':')) {
      // The field reads like "16777216 kB", so the number ends at the first space; without a space
      // the whole text is taken.
      std::string kib = trim(total->substr(0, total->find(' ')));
      // At most 16 digits keeps stoull from throwing and the product in range: 9999999999999999 *
      // 1024 is about 1.02e19, below the 64-bit limit of about 1.84e19.
      bool numeric = !kib.empty() && kib.find_first_not_of("0123456789") == std::string::npos && kib.size() < 17;
      if (numeric) s.ram = format_total_memory(std::to_string(std::stoull(kib) * 1024));
    }
  }
  return s;
}

// NVIDIA is tried first and wins when both are present. A run that succeeds but prints no name
// falls through to the ROCm folder check.
GpuDetection detect_gpu(const ProbeRoots& roots) {
  auto out = run_nvidia_smi();
  if (out.started && out.exit_status == 0) {
    std::string name = trim(out.stdout_text);
    if (!name.empty()) return {"cuda", "NVIDIA " + name + " (CUDA)"};
  }
  // With an error_code, a path that cannot be examined counts as absent instead of throwing.
  std::error_code ec;
  if (std::filesystem::exists(roots.rocm, ec)) return {"rocm", "AMD GPU (ROCm)"};
  return {std::nullopt, "CPU only"};
}

std::vector<ComputeBackendOption> accelerator_options(const ProbeRoots& roots) {
  GpuDetection gpu = detect_gpu(roots);
  // Asked again because GpuDetection does not carry the exit status. A driver that exits 0 without
  // a name leaves CUDA available while the CPU is recommended.
  auto smi = run_nvidia_smi();
  bool cuda_available = smi.started && smi.exit_status == 0;
  std::error_code ec;
  bool rocm_available = std::filesystem::exists(roots.rocm, ec) || gpu.kind == "rocm";
  // detect_gpu yields no kind, "cuda" or "rocm", so exactly one option below is recommended.
  const std::string kind = gpu.kind.value_or("");
  return {
      {"cpu", "CPU", "Software inference via AVX-capable CPU libraries.", true, kind.empty()},
      {"metal", "Metal", "Apple GPU acceleration through the Metal API.", false, kind == "metal"},
      {"cuda", "CUDA", "NVIDIA GPU acceleration through CUDA.", cuda_available, kind == "cuda"},
      {"vulkan", "Vulkan", "Cross-vendor GPU acceleration (experimental).", true, false},
      {"rocm", "ROCm", "AMD GPU acceleration through ROCm.", rocm_available, kind == "rocm"},
  };
}

Json to_json(const PlatformHardwareSummary& s) {
  return Json{{"os", s.os}, {"cpu", s.cpu}, {"gpu", s.gpu}, {"ram", s.ram}};
}

Json to_json(const ComputeBackendOption& o) {
  return Json{{"id", o.id},
              {"label", o.label},
              {"description", o.description},
              {"available", o.available},
              {"recommended", o.recommended}};
}

Json accelerator_probe_json() {
  // Vulkan is there only when the speech recogniser was built with its backend.
#ifdef TAVORIN_WHISPER_VULKAN
  constexpr bool kVulkan = true;
#else
  constexpr bool kVulkan = false;
#endif
  return Json{{"metal", false}, {"vulkan", kVulkan}, {"vulkanBeta", false}, {"cuda", false}, {"hip", false}};
}

}  // namespace tavorin
