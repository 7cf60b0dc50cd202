// What the far end of a link answers while a library runs one call.  A fuzz
// input is read as a script: one selector byte (which call to run), then one
// reply per request the call sends, each a big-endian 16-bit length and that
// many bytes; the last one may be cut short.  The seed writer records the
// same form from a simulated controller's answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "vantorsim/controller.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

struct PeerScript {
  uint8_t selector = 0;
  std::vector<Bytes> replies;
};

PeerScript parse_script(const uint8_t* data, size_t size);
Bytes write_script(uint8_t selector, const std::vector<Bytes>& replies);

// True when the library, having read reply in answer to request, still
// waits for more; the peer then ends the exchange so that it gives up at once.
using WaitsForMore = bool (*)(const Bytes& request, const Bytes& reply);

class Responder {
 public:
  virtual ~Responder() = default;
  // The reply to one request; false when the peer has nothing more to say
  // (it then hangs up, or fails the read on USB).
  virtual bool reply(const uint8_t* request, size_t length, Bytes* out) = 0;
};

// Plays a script's replies in order.
class ScriptResponder : public Responder {
 public:
  explicit ScriptResponder(const PeerScript& script) : script_(script) {}
  bool reply(const uint8_t* request, size_t length, Bytes* out) override;

 private:
  const PeerScript& script_;
  size_t next_ = 0;
};

// Answers as a simulated controller does and keeps every request and answer.
class RecordingResponder : public Responder {
 public:
  RecordingResponder(vantorsim::Controller& controller, vantorsim::Transport transport)
      : controller_(controller), transport_(transport) {}
  bool reply(const uint8_t* request, size_t length, Bytes* out) override;
  const std::vector<Bytes>& requests() const { return requests_; }
  const std::vector<Bytes>& replies() const { return replies_; }

 private:
  vantorsim::Controller& controller_;
  vantorsim::Transport transport_;
  std::vector<Bytes> requests_;
  std::vector<Bytes> replies_;
};

}  // namespace fuzz
