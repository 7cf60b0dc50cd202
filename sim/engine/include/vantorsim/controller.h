// One simulated controller as the faces see it: the model, the faults a test
// has armed and the log of every request frame received.  A single lock
// serialises the faces' requests, so the model sees one request at a time
// whatever the number of clients and transports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "vantorsim/model.h"

namespace vantorsim {

// A request exactly as a face received it.
struct LoggedRequest {
  Transport transport = Transport::Tcp;
  bool feature_report = false;  // USB: sent by hid_send_feature_report
  std::vector<uint8_t> bytes;
};

// What a face must do with one request.
enum class ReplyAction {
  Send,        // send frame[0, length) after delay_ms
  Nothing,     // stay silent
  Close,       // close the client's connection (after delay_ms), stream faces
               // sending frame[0, length) first
  Reset,       // reset the client's connection (after delay_ms)
  WriteFails,  // USB: refuse the output report with error_text
  ReadFails,   // USB: make the reader's next read fail with error_text
};

struct Reply {
  ReplyAction action = ReplyAction::Nothing;
  uint8_t frame[kMaxFrame] = {};
  size_t length = 0;
  int delay_ms = 0;
  int byte_interval_ms = 0;  // > 0: stream faces send one byte at a time
  std::string error_text;
};

class Controller {
 public:
  explicit Controller(std::unique_ptr<Model> model);
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  // ---- For tests --------------------------------------------------------

  // Replaces any fault armed for the opcode.  The opcode is the one the
  // request carries, also when the model cannot decode the frame.
  void set_fault(uint8_t opcode, const Fault& fault);
  void clear_fault(uint8_t opcode);
  void clear_faults();

  // The log keeps the latest kMaxLoggedRequests, so a long run stays small.
  static constexpr size_t kMaxLoggedRequests = 100000;
  std::vector<LoggedRequest> requests() const;
  size_t request_count() const;
  void clear_log();

  // The model without the engine's lock, for models whose test controls
  // take a lock of their own.
  Model& model() { return *model_; }
  // Runs fn(model) under the engine's lock, between two requests.
  template <class Fn>
  decltype(auto) with_model(Fn&& fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<Fn>(fn)(*model_);
  }

  // ---- For the faces ----------------------------------------------------

  size_t tcp_frame_length(const uint8_t* data, size_t available, bool* garbage);
  // Logs the frame, lets the model answer it and applies the armed fault.
  void exchange(Transport transport, const uint8_t* frame, size_t length, Reply* reply);
  void log_feature_report(const uint8_t* report, size_t length);
  UsbIdentity usb_identity();

 private:
  // The fault that hits this request, with its use counted; false when none.
  bool take_fault(uint8_t opcode, Fault* fault);
  void log(Transport transport, bool feature, const uint8_t* bytes, size_t length);
  void apply(const Fault& fault, Transport transport, const Request& request, Answer* answer,
             Reply* reply) const;

  mutable std::mutex mutex_;
  std::unique_ptr<Model> model_;
  std::map<uint8_t, Fault> faults_;
  std::deque<LoggedRequest> log_;
};

}  // namespace vantorsim
