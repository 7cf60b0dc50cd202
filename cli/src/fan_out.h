// One command on many controllers: each controller gets a vantorctl
// process of its own, a bounded number at a time.
//
// The libraries keep state for the whole process (the firmware revision and
// system information of the port opened last, per-port flags) and leave it
// to the caller to serialise calls; threads driving different controllers
// in one process would mix one controller's figures into another's writes.
// A process per controller shares nothing but the port lock, which is made
// to serialise across processes.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace vantorctl {

// The exit status: 0 when every controller succeeded, else that of the
// first controller in the list that did not.
int run_on_each_host(int argc, const char* const* argv, const Invocation& in);

struct HostAnswer {
  std::string address;
  int exit_code = -1;
  std::string out;
  std::string err;
};

// "vantorctl --host ADDRESS WORDS..." for each address, jobs at a time, in
// the order of the addresses.
std::vector<HostAnswer> ask_each_host(const std::vector<std::string>& addresses,
                                      const std::vector<std::string>& words, int jobs);

}  // namespace vantorctl
