// vantorctl trigger: one software trigger of an output.
#include "commands.h"
#include "controller.h"
#include "status_message.h"
#include "vantorlib.h"

namespace vantorctl {

int run_trigger(const Invocation& in) {
  Controller c;
  if (const int code = c.open(in.target)) return code;
  const uint16_t status = api_trigger(c.port(), *in.output);
  if (status != 0) return report_failure("triggering output " + std::to_string(*in.output), status);
  return 0;
}

}  // namespace vantorctl
