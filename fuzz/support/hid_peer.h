// A simulated USB device as simhid reaches it: a socket file that answers
// the identity question, acknowledges every report and answers each output
// report with the responder's reply as an input report.  Without a reply,
// or after one that leaves the library waiting for another report, the
// reader's next read fails, so no call sits out its time-out.  It serves
// for the life of the process.
#pragma once

#include <mutex>
#include <string>

#include "peer_script.h"
#include "vantorsim/hid_wire.h"

namespace fuzz {

class HidPeer {
 public:
  HidPeer(const std::string& path, const vantorsim::hidwire::Identity& identity,
          WaitsForMore waits_for_more);
  HidPeer(const HidPeer&) = delete;
  HidPeer& operator=(const HidPeer&) = delete;

  // nullptr: every output report is answered with a failed read.
  void set_responder(Responder* responder);

 private:
  void serve();
  // False when the connection has ended.
  bool serve_message(int connection);
  void answer_output_report(int connection, const uint8_t* report, size_t length);

  int listener_ = -1;
  vantorsim::hidwire::Identity identity_;
  WaitsForMore waits_for_more_;
  std::mutex mutex_;
  Responder* responder_ = nullptr;
};

// An identity with the given USB ids and product text.
vantorsim::hidwire::Identity hid_identity(uint16_t vendor_id, uint16_t product_id,
                                          const char* product);

}  // namespace fuzz
