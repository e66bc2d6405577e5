// What the native core learns about the machine: the one-line hardware summary,
// the graphics kind, the processor name and the five compute-backend options.
//
// Every probe reads a system file or runs a tool with a time limit, and falls back
// to a fixed text when nothing usable comes back; none of them fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"

namespace tavorin {

// Where the probes look; tests point these at fixtures.
struct ProbeRoots {
  std::string os_release = "/etc/os-release";
  std::string cpuinfo = "/proc/cpuinfo";
  std::string meminfo = "/proc/meminfo";
  std::string rocm = "/opt/rocm";
};

struct GpuDetection {
  std::optional<std::string> kind;  // "cuda" or "rocm"
  std::string name;
};

struct ComputeBackendOption {
  std::string id, label, description;
  bool available = false;
  bool recommended = false;
};

struct PlatformHardwareSummary {
  std::string os, cpu, gpu, ram;
};

// "16.0 GB" for 17179869184 bytes; "Unknown RAM" below 1 GiB or for a text that
// is not an unsigned decimal (an optional "+" then digits).
std::string format_total_memory(const std::string& byte_count_text);

PlatformHardwareSummary hardware_summary(const ProbeRoots& roots = {});
GpuDetection detect_gpu(const ProbeRoots& roots = {});
std::string read_cpu_name(const ProbeRoots& roots = {});
std::vector<ComputeBackendOption> accelerator_options(const ProbeRoots& roots = {});

Json to_json(const PlatformHardwareSummary& summary);
Json to_json(const ComputeBackendOption& option);
Json accelerator_probe_json();

}  // namespace tavorin
