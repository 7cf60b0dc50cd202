// The whole tool behind main(): parse, dispatch, exit status.
#pragma once

namespace vantorctl {

int run(int argc, const char* const* argv);

}  // namespace vantorctl
