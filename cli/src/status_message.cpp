/*
 * Turns the libraries' status numbers into messages, exit statuses and JSON, and remembers the
 * latest failure. report writes to standard error at once and overwrites a single record shared by
 * the whole process. failure_json builds its document from that record later, so a failure has to
 * be reported before its document is made.
 */
#include "status_message.h"

#include <kdx8.h>
#include <sysexits.h>
#include <tkcmdset.h>

#include <iostream>

#include "output.h"
#include "vantorclient/statuses.h"
#include "vantorlib.h"

namespace vantorctl {

namespace {

// The catalogue's texts speak of registry keys and a "synchronization
// mechanism"; the library says which folder failed and why, in the terms
// of this system.
std::string folder_problem(uint16_t status) {
  // The settings errors are taken as one unbroken range of numbers, from the first constant to the
  // second.
  const bool settings = status >= TKREG_STRING_SAVE_ERR && status <= TKREG_CANNOT_CREATE_KEY_ERR;
  if (status != TKCMDSET_MUTEX_FAILED_ERR && !settings) return "";
  char text[600] = {};
  tkcmdset_get_folder_problem(settings ? TKCMDSET_SETTINGS_FOLDER : TKCMDSET_LOCK_FOLDER, text,
                              sizeof text);
  // The buffer starts zeroed, so when the library has nothing to add the message simply ends
  // without a bracket.
  return text[0] != '\0' ? std::string(" (") + text + ")" : "";
}

}  // namespace

std::string describe_status(uint16_t status) {
  return controller::statusName(status) + " (" + std::to_string(status) +
         "): " + controller::statusText(status) + folder_problem(status);
}

// Says which failures end with EX_TEMPFAIL, for which another try may succeed. A busy port counts
// as one of them.
bool is_time_out(uint16_t status) {
  switch (status) {
    case TKUSB_READ_TIMEOUT_ERR:
    case TKUSB_WRITE_TIMEOUT_ERR:
    case TKTCP_READ_TIMEOUT_ERR:
    case TKCMDSET_MUTEX_TIMEOUT_ERR:
    case KDX8_TIMEOUT_ERR:
    case KDX8_CONNECT_TIMEOUT_ERR:
    case KDX8_PORT_BUSY_ERR: return true;
    default: return false;
  }
}

// The type is unsigned with 16 bits, so -1 arrives as 65535 and -1000 as 64536, and one lower
// bound covers the whole range.
bool is_controller_refusal(uint16_t status) {
  // Both generations pass the controller's own codes, -1 to -1000, on as
  // they came.
  return status >= 64536;
}

int command_exit_code(uint16_t status) { return is_time_out(status) ? EX_TEMPFAIL : EX_IOERR; }

namespace {

// Created on first use, so it exists whenever a failure is reported.
Failure& failure_record() {
  static Failure failure;
  return failure;
}

}  // namespace

int report_failure(const std::string& what, uint16_t status) {
  report(what + ": " + describe_status(status), status);
  return command_exit_code(status);
}

void report(const std::string& text, uint16_t status) {
  std::cerr << displayable("vantorctl: " + text) << std::endl;
  // The record keeps the text without the program's name and with its characters unchanged.
  failure_record() = {text, status};
}

// A reference to the one record, so the next report changes what the caller sees.
const Failure& last_failure() { return failure_record(); }

QJsonObject status_json(uint16_t status) {
  return {{"code", status},
          {"name", QString::fromStdString(controller::statusName(status))},
          {"text", QString::fromStdString(controller::statusText(status))}};
}

QJsonObject failure_json(int exit_code) {
  const Failure& failure = failure_record();
  QJsonObject error{{"exitStatus", exit_code},
                    {"message", QString::fromStdString(failure.message)}};
  // A status of 0 means that no library call failed, as with a mistyped word; the document then
  // has just the exit status and the message. Otherwise code, name and text are added beside them.
  if (failure.status != 0) {
    const QJsonObject entry = status_json(failure.status);
    for (auto it = entry.begin(); it != entry.end(); ++it) error.insert(it.key(), it.value());
  }
  return error;
}

}  // namespace vantorctl
