// The FIELD=VALUE arguments of the commands that change settings.
#pragma once

#include <sysexits.h>

#include <string>
#include <vector>

#include "status_message.h"

namespace vantorctl {

// Every assignment is tried on *probe before anything is sent, so that one
// bad value changes nothing.  apply answers "" or the problem.  0, or
// EX_USAGE after the first problem has been reported.
template <class Settings>
int check_assignments(const std::vector<std::string>& assignments, Settings* probe,
                      std::string (*apply)(const std::string& assignment, Settings* settings)) {
  for (const std::string& assignment : assignments) {
    const std::string problem = apply(assignment, probe);
    if (!problem.empty()) {
      report(problem);
      return EX_USAGE;
    }
  }
  return 0;
}

}  // namespace vantorctl
