// How a failed library call reaches the user: one message on stderr that
// names the status by its catalogue name and text, and the exit status
// that goes with it.
#pragma once

#include <QJsonObject>
#include <cstdint>
#include <string>

namespace vantorctl {

// "TKTCP_READ_TIMEOUT_ERR (54733): Timed out waiting for ...", and for a
// status that comes of a folder the library could not use, which folder
// and why.
std::string describe_status(uint16_t status);

// A controller answer that did not come in time: worth trying again.
bool is_time_out(uint16_t status);

// Refusals of the controller itself (it understood and said no), as
// opposed to the computer's side failing to reach it.
bool is_controller_refusal(uint16_t status);

// EX_TEMPFAIL for a time-out, otherwise EX_IOERR.
int command_exit_code(uint16_t status);

// Prints "vantorctl: WHAT: <status>" to stderr and returns
// command_exit_code(status).
int report_failure(const std::string& what, uint16_t status);

// Prints "vantorctl: TEXT" to stderr; a status given is the failure's.
void report(const std::string& text, uint16_t status = 0);

// The last failure reported, for the JSON error object: its message and,
// where a library call failed, that call's status (0 otherwise).
struct Failure {
  std::string message;
  uint16_t status = 0;
};
const Failure& last_failure();

// {"code", "name", "text"} of a status, as the error queue lists them.
QJsonObject status_json(uint16_t status);
// The last failure as the JSON error object: exitStatus and message, and
// the catalogue entry where a library call failed.
QJsonObject failure_json(int exit_code);

}  // namespace vantorctl
