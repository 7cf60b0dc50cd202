/*
 * Turns one request frame into a reply for a transport face to carry out, and lets a test bend
 * that reply. A frame is logged, decoded by the model, matched against the fault armed for its
 * opcode, handled and encoded. Log, fault table and model share one mutex, held for a whole
 * exchange, so concurrent requests are served one after another. Delays and failures are only
 * recorded in the Reply; nothing here waits or sends.
 */
#include "vantorsim/controller.h"

#include <algorithm>
#include <cstring>

namespace vantorsim {

Controller::Controller(std::unique_ptr<Model> model) : model_(std::move(model)) {}

void Controller::set_fault(uint8_t opcode, const Fault& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A count of 0 disarms the opcode. Stored as it is, it would act like -1, because take_fault
  // counts down only positive values.
  if (fault.count == 0) {
    faults_.erase(opcode);
  } else {
    faults_[opcode] = fault;
  }
}

void Controller::clear_fault(uint8_t opcode) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.erase(opcode);
}

void Controller::clear_faults() {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.clear();
}

std::vector<LoggedRequest> Controller::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::vector<LoggedRequest>(log_.begin(), log_.end());
}

// Counts the entries still held, so the result stops growing at kMaxLoggedRequests.
size_t Controller::request_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_.size();
}

void Controller::clear_log() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

size_t Controller::tcp_frame_length(const uint8_t* data, size_t available, bool* garbage) {
  std::lock_guard<std::mutex> lock(mutex_);
  *garbage = false;
  return model_->tcp_frame_length(data, available, garbage);
}

UsbIdentity Controller::usb_identity() {
  std::lock_guard<std::mutex> lock(mutex_);
  return model_->usb_identity();
}

void Controller::log_feature_report(const uint8_t* report, size_t length) {
  std::lock_guard<std::mutex> lock(mutex_);
  log(Transport::Usb, true, report, length);
}

// The caller must hold mutex_; std::mutex is not recursive, so locking again here would deadlock.
void Controller::log(Transport transport, bool feature, const uint8_t* bytes, size_t length) {
  LoggedRequest entry;
  entry.transport = transport;
  entry.feature_report = feature;
  entry.bytes.assign(bytes, bytes + length);
  if (log_.size() == kMaxLoggedRequests) log_.pop_front();
  log_.push_back(std::move(entry));
}

bool Controller::take_fault(uint8_t opcode, Fault* fault) {
  auto it = faults_.find(opcode);
  if (it == faults_.end()) return false;
  *fault = it->second;
  // With count 1 the first hit reaches 0 and erases the entry, while -1 is left alone and keeps
  // matching. The fault is copied out beforehand because erasing invalidates the iterator.
  if (it->second.count > 0 && --it->second.count == 0) faults_.erase(it);
  return true;
}

void Controller::exchange(Transport transport, const uint8_t* frame, size_t length, Reply* reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Logged before decoding, so malformed frames and refused writes show up in the log too.
  log(transport, false, frame, length);
  reply->action = ReplyAction::Nothing;
  reply->length = 0;
  reply->delay_ms = 0;
  reply->byte_interval_ms = 0;
  reply->error_text.clear();

  Request request;
  Answer answer;
  bool decoded = model_->decode(transport, frame, length, &request, &answer);
  // A frame that fails to decode still needs a key for the fault table: its second byte, or 0 when
  // it is shorter than two bytes.
  uint8_t opcode = length >= 2 ? frame[1] : 0;
  if (decoded) opcode = request.opcode;

  Fault fault;
  // This spends one count even if the fault then has no effect on this transport or the model
  // stays silent.
  bool faulty = take_fault(opcode, &fault);
  // A refused write never reaches the controller.
  if (faulty && fault.kind == FaultKind::WriteFails && transport == Transport::Usb) {
    reply->action = ReplyAction::WriteFails;
    reply->error_text = fault.text;
    return;
  }
  // After a failed decode the answer already holds the model's reaction, which is encoded without
  // handling a request.
  if (decoded) model_->handle(request, &answer);
  if (answer.silent) return;
  if (faulty) {
    apply(fault, transport, request, &answer, reply);
  } else {
    reply->length = model_->encode(transport, request, answer, reply->frame);
    reply->action = reply->length > 0 ? ReplyAction::Send : ReplyAction::Nothing;
  }
}

void Controller::apply(const Fault& fault, Transport transport, const Request& request,
                       Answer* answer, Reply* reply) const {
  // These kinds change the answer before it is encoded, so the check bytes match the altered
  // content; the second switch works on the finished frame.
  switch (fault.kind) {
    case FaultKind::OtherOpcode:
      answer->opcode = static_cast<uint8_t>(fault.value);
      answer->error = 0;
      break;
    case FaultKind::UnknownOpcode:
      answer->opcode = model_->unknown_opcode();
      answer->error = 0;
      break;
    case FaultKind::ErrorResponse:
      answer->error = static_cast<uint16_t>(fault.value);
      // Marks the answer as an error even when the status is 0, which would otherwise read as
      // success.
      answer->error_frame = true;
      break;
    default: break;
  }
  reply->length = model_->encode(transport, request, *answer, reply->frame);
  reply->action = reply->length > 0 ? ReplyAction::Send : ReplyAction::Nothing;
  // An empty frame has no last byte for BadCheck to flip; length - 1 would wrap around.
  if (reply->length == 0) return;

  switch (fault.kind) {
    case FaultKind::NoAnswer: reply->action = ReplyAction::Nothing; break;
    case FaultKind::LateAnswer: reply->delay_ms = std::max(fault.value, 0); break;
    case FaultKind::Truncate:
      // Negative values are raised to 0 before the cast, since -1 as size_t would be huge and
      // leave the frame uncut.
      reply->length = std::min(reply->length, static_cast<size_t>(std::max(fault.value, 0)));
      break;
    case FaultKind::BadCheck:
      // USB frames carry no check byte; there is nothing to spoil.
      if (transport == Transport::Tcp) reply->frame[reply->length - 1] ^= 0xFF;
      break;
    case FaultKind::CloseConnection:
      reply->action = ReplyAction::Close;
      reply->length = std::min(reply->length, static_cast<size_t>(std::max(fault.value, 0)));
      break;
    case FaultKind::WrongReportId:
      if (transport == Transport::Usb) reply->frame[0] = static_cast<uint8_t>(fault.value);
      break;
    case FaultKind::ReadFails:
      if (transport == Transport::Usb) {
        reply->action = ReplyAction::ReadFails;
        reply->error_text = fault.text;
      }
      break;
    case FaultKind::ByteByByte:
      // At least 1 ms, because 0 is what exchange sets for a reply without spacing.
      if (transport == Transport::Tcp) reply->byte_interval_ms = std::max(fault.value, 1);
      break;
    case FaultKind::ResetConnection:
      reply->action = transport == Transport::Tcp ? ReplyAction::Reset : ReplyAction::Close;
      reply->length = 0;
      break;
    case FaultKind::TrailingBytes:
      if (transport == Transport::Tcp) {
        // Capped so that the padded frame stays within kMaxFrame: 250 bytes with a value of 20
        // gain only 6.
        size_t extra =
            std::min(static_cast<size_t>(std::max(fault.value, 0)), kMaxFrame - reply->length);
        std::memset(reply->frame + reply->length, 0, extra);
        reply->length += extra;
      }
      break;
    case FaultKind::WriteFails:  // TCP has no write to refuse
    case FaultKind::OtherOpcode:
    case FaultKind::UnknownOpcode:
    case FaultKind::ErrorResponse: break;
  }
}

}  // namespace vantorsim
