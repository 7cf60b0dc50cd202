#include "command.h"

#include <cstring>

#include "port_table.h"
#include "tkcmdset.h"
#include "transaction.h"

namespace linkwerk {
namespace {

const ReportEntry& request_entry(const ReportTable& reports, Entry entry) {
  return entry == Entry::Large ? reports.large_request : reports.small_request;
}

const ReportEntry& response_entry(const ReportTable& reports, Entry entry) {
  return entry == Entry::Large ? reports.large_response : reports.small_response;
}

}  // namespace

// Zeroed buffers matter on USB: the report is sent whole, and the bytes past
// the payload must be padding, not stack garbage.
// An opcode the table does not know uses the small entries; the TCP
// transaction refuses it before anything is sent.
Command::Command(uint8_t port, uint8_t opcode) : port_(port) {
  std::memset(request_, 0, sizeof request_);
  std::memset(response_, 0, sizeof response_);
  const CommandLengths* lengths = find_command_lengths(opcode);
  const Entry request = entry_for(lengths != nullptr ? lengths->request : 0);
  const Entry response = entry_for(lengths != nullptr ? lengths->response : 0);
  if (const Port* entry = port_entry(port)) {
    request_[kReportOffset] = request_entry(entry->reports, request).report_id;
    response_[kReportOffset] = response_entry(entry->reports, response).report_id;
  }
  request_[kOpcodeOffset] = opcode;
}

uint16_t Command::run(int timeout_ms) {
  const Port* entry = port_entry(port_);
  if (entry == nullptr) return TKUSB_INVALID_PORT_ERR;
  if (!payload_.ok()) return TKCMDSET_INVALID_PARAM_ERR;
  return run_transaction(port_, request_, response_, timeout_ms);
}

}  // namespace linkwerk
