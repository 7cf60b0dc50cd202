// The simulator's seam between the transport faces (TCP server, simulated
// USB device) and a controller generation's model.  A face hands whole
// request frames to the engine; the engine logs them, consults the fault
// table and asks the model for the answer; the model owns its generation's
// framing and state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace vantorsim {

enum class Transport { Tcp, Usb };

// Largest frame either generation sends or receives (a USB report is 121).
constexpr size_t kMaxFrame = 256;
constexpr size_t kUsbReportSize = 121;

// What a USB face announces through hidapi's enumeration and string calls.
struct UsbIdentity {
  uint16_t vendor_id = 0x0483;
  uint16_t product_id = 0x5A3C;
  std::string manufacturer;
  std::string product;   // hid_get_product_string
  std::string serial;    // hid_enumerate's serial and indexed string 3
  std::string hardware;  // indexed string 5
  // Linux's hidraw backend cannot read string descriptors by index: false
  // makes hid_get_indexed_string fail the same way.
  bool indexed_strings = true;
};

// One decoded request.
struct Request {
  Transport transport = Transport::Tcp;
  uint8_t report_id = 0;
  uint8_t opcode = 0;
  const uint8_t* payload = nullptr;
  size_t payload_length = 0;
};

// A model's answer before framing: either a payload for `opcode`, or an
// error response carrying a controller status.
struct Answer {
  uint8_t opcode = 0;
  uint16_t error = 0;        // nonzero: error response with this status
  bool error_frame = false;  // error response even when error is 0
  uint8_t payload[kMaxFrame] = {};
  size_t payload_length = 0;
  bool silent = false;  // the controller does not answer at all
};

class Model {
 public:
  virtual ~Model() = default;

  // TCP is a stream: given the bytes buffered so far, the length of the
  // first frame, or 0 when more bytes are needed.  A model that cannot make
  // sense of the bytes returns how many to drop, and sets *garbage.
  virtual size_t tcp_frame_length(const uint8_t* data, size_t available, bool* garbage) const = 0;

  // Splits a whole frame (TCP bytes, or a 121-byte USB output report) into a
  // Request.  False when the frame is malformed (bad check byte, unknown
  // opcode); *answer then says how the controller reacts.
  virtual bool decode(Transport transport, const uint8_t* frame, size_t length, Request* request,
                      Answer* answer) const = 0;

  // Carries out the request on the model's state.
  virtual void handle(const Request& request, Answer* answer) = 0;

  // Frames an answer for the transport; returns its length (for USB always
  // kUsbReportSize, zero-padded).  report_id is the input report ID on USB.
  virtual size_t encode(Transport transport, const Request& request, const Answer& answer,
                        uint8_t* frame) const = 0;

  // An opcode this generation does not know, for the "unknown opcode" fault.
  virtual uint8_t unknown_opcode() const = 0;

  virtual UsbIdentity usb_identity() const = 0;

  // The answer to a UDP discovery question ("*IDN?;"); empty for a
  // controller that does not answer discovery.
  virtual std::string discovery_reply() const { return std::string(); }
};

// Faults a test arms per opcode at run time.  They act on the answer, so the
// request still reaches the model and the log unless the kind says otherwise.
enum class FaultKind {
  NoAnswer,         // request handled, nothing sent back
  LateAnswer,       // value = delay in ms before the answer is sent
  Truncate,         // value = number of leading bytes of the answer sent
  BadCheck,         // last byte of the TCP answer flipped
  OtherOpcode,      // value = opcode put in the answer (check byte recomputed)
  UnknownOpcode,    // answer carries Model::unknown_opcode()
  ErrorResponse,    // value = 16-bit status of an error response (0 too)
  CloseConnection,  // the connection is closed instead of answering; TCP: after
                    // the first value bytes of the answer
  WrongReportId,    // USB: value = input report ID used instead
  WriteFails,       // USB: hid_write returns -1; text = hid_error's text
  ReadFails,        // USB: the next hid_read_timeout returns -1; text as above
  ByteByByte,       // TCP: the answer one byte at a time, value ms apart
  ResetConnection,  // TCP: the connection is reset (RST) instead of answering
  TrailingBytes,    // TCP: value bytes of 0x00 follow the answer in the same send
};

struct Fault {
  // A constructor rather than an aggregate, so that Fault{FaultKind::Truncate, 3}
  // names only what matters without a missing-initializer warning.
  Fault(FaultKind kind_ = FaultKind::NoAnswer, int value_ = 0, std::string text_ = std::string(),
        int count_ = -1)
      : kind(kind_), value(value_), text(std::move(text_)), count(count_) {}

  FaultKind kind;
  int value;
  std::string text;
  int count;  // how many matching requests it hits; -1 until cleared
};

}  // namespace vantorsim
