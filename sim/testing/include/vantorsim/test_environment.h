// What every integration test against the simulator needs around it: private
// temporary folders, the libraries' settings and lock folders moved into
// them, and linkwerk's "TCP Port" setting pointed at a simulator.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "vantorsim/model.h"

namespace vantorsim {

// Readable parameter values in test listings (GoogleTest finds it by ADL).
inline void PrintTo(Transport transport, std::ostream* out) {
  *out << (transport == Transport::Tcp ? "TCP" : "USB");
}

// Test names of a suite instantiated over the transports.
template <class ParamInfo>
std::string transport_test_name(const ParamInfo& param_info) {
  return param_info.param == Transport::Tcp ? "Tcp" : "Usb";
}

}  // namespace vantorsim

namespace vantorsim::testing {

// A fresh folder under $TMPDIR (or /tmp), removed with all it holds.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/vantor-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    nftw(
        path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline int64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

// The library picks its lock folder at a port's first command and keeps it
// for the process, so the folder is made once per process; child processes
// inherit it and so share the locks, as two clients of one user do.
inline const std::string& process_runtime_dir() {
  static TempDir dir;
  static const bool exported = setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1) == 0;
  (void)exported;
  return dir.path();
}

// linkwerk keeps one file per settings value; a 32-bit number is 4 bytes,
// least significant first.
constexpr const char* kTcpSettingsKey = "vantor58-command-set-toolkit";

inline std::string setting_path(const std::string& config_home, const std::string& key,
                                const std::string& value) {
  return config_home + "/linkwerk/" + key + "/" + value;
}

inline std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Writes path, making its folder and the folder above it when missing.
inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string folder = path.substr(0, path.rfind('/'));
  std::string parent = folder.substr(0, folder.rfind('/'));
  mkdir(parent.c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> u32_bytes(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

inline void write_u32_setting(const std::string& config_home, const std::string& key,
                              const std::string& value, uint32_t number) {
  write_file(setting_path(config_home, key, value), u32_bytes(number));
}

inline std::optional<uint32_t> read_u32_setting(const std::string& config_home,
                                                const std::string& key, const std::string& value) {
  auto bytes = read_file(setting_path(config_home, key, value));
  if (!bytes || bytes->size() != 4) return std::nullopt;
  return uint32_t{(*bytes)[0]} | uint32_t{(*bytes)[1]} << 8 | uint32_t{(*bytes)[2]} << 16 |
         uint32_t{(*bytes)[3]} << 24;
}

// Both generations' libraries connect to the TCP port this setting names.
inline void point_tcp_port_setting(const std::string& config_home, uint16_t port) {
  write_u32_setting(config_home, kTcpSettingsKey, "TCP Port", port);
}

}  // namespace vantorsim::testing
