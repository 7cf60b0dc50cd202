// A bound on a whole command.  The libraries wait 4 to 6 seconds for each
// answer and a command may send many requests; a script that wants an
// answer sooner, or not at all, says so with --timeout.
#pragma once

namespace vantorctl {

// From now on, after ms milliseconds the process says that it gave up and
// exits with EX_TEMPFAIL, wherever it is waiting; with json, it says so on
// standard output as a JSON error object too.
void arm_deadline(int ms, bool json = false);

// Before printing results: they are complete, so the deadline no longer
// applies.
void disarm_deadline();

}  // namespace vantorctl
