#include "gen2_frames.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/bytes.h"
#include "common/crc.h"
#include "gen2_status.h"

namespace vantorsim::gen2 {

namespace {

const CommandLength kCommands[] = {
    {0, 50, 50},   {1, 0, 20},   {2, 0, 2},    {3, 1, 0},    {4, 2, 0},    {5, 6, 4},
    {32, 3, 0},    {33, 1, 2},   {36, 1, 2},   {37, 1, 4},   {64, 2, 0},   {65, 1, 1},
    {66, 1, 1},    {80, 6, 0},   {81, 4, 2},   {82, 118, 0}, {83, 6, 112}, {84, 118, 0},
    {85, 6, 112},  {86, 4, 0},   {128, 9, 0},  {129, 1, 9},  {130, 3, 0},  {131, 1, 3},
    {132, 5, 0},   {133, 1, 4},  {134, 4, 0},  {135, 0, 4},  {136, 1, 0},  {137, 1, 0},
    {138, 0, 1},   {139, 3, 0},  {144, 7, 4},  {145, 5, 2},  {146, 3, 4},  {147, 7, 2},
    {148, 7, 4},   {160, 11, 0}, {161, 1, 11}, {162, 9, 4},  {163, 5, 4},  {164, 5, 4},
    {165, 9, 2},   {166, 9, 4},  {167, 0, 12}, {168, 0, 6},  {169, 12, 0}, {170, 6, 0},
    {171, 7, 0},   {172, 1, 6},  {149, 1, 0},  {150, 0, 1},  {151, 1, 0},  {152, 0, 1},
    {173, 33, 48}, {174, 1, 48}, {153, 0, 84}, {154, 0, 3},  {175, 1, 0},  {177, 1, 0},
};

// A frame the controller cannot take is answered as invalid, whether its
// opcode is unknown or its check byte is wrong: the command processor cannot
// tell a corrupted opcode from a corrupted payload.
void refuse(uint8_t opcode, Answer* answer) {
  answer->opcode = opcode;
  answer->error = TKCMDPR_BAD_MSG_TYPE_ERR;
  answer->payload_length = 0;
}

}  // namespace

const CommandLength* find_command(uint8_t opcode) {
  for (const CommandLength& row : kCommands) {
    if (row.opcode == opcode) return &row;
  }
  return nullptr;
}

const CommandLength* command_table(size_t* count) {
  *count = std::size(kCommands);
  return kCommands;
}

uint8_t response_report_id(size_t payload_length) { return 2 + payload_length <= 20 ? 1 : 2; }

size_t tcp_frame_length(const uint8_t* data, size_t available, bool* garbage) {
  *garbage = false;
  if (available < 2) return 0;
  const CommandLength* command = find_command(data[1]);
  // Without a length the rest of the buffer cannot be parsed; the controller
  // takes all of it as the one bad frame and answers it once.
  if (command == nullptr) return std::min(available, kMaxFrame);
  size_t length = 3 + size_t{command->request};
  return available >= length ? length : 0;
}

bool decode_frame(Transport transport, const uint8_t* frame, size_t length, Request* request,
                  Answer* answer) {
  *request = Request();
  request->transport = transport;
  if (length < 2) {
    refuse(0, answer);
    return false;
  }
  request->report_id = frame[0];
  request->opcode = frame[1];
  request->payload = frame + 2;
  const CommandLength* command = find_command(frame[1]);
  if (command == nullptr) {
    refuse(frame[1], answer);
    return false;
  }
  if (transport == Transport::Tcp) {
    size_t expected = 3 + size_t{command->request};
    if (length != expected || common::crc8(frame, expected - 1) != frame[expected - 1]) {
      refuse(frame[1], answer);
      return false;
    }
    request->payload_length = command->request;
  } else {
    // A USB report carries the whole report after the opcode; some commands
    // read bytes beyond the table's n there.
    size_t payload = std::min(length, kUsbReportSize) - 2;
    if (payload < command->request) {
      refuse(frame[1], answer);
      return false;
    }
    request->payload_length = payload;
  }
  return true;
}

size_t encode_frame(Transport transport, const Answer& answer, uint8_t* frame) {
  if (answer.silent) return 0;
  const bool error_frame = answer.error != 0 || answer.error_frame;
  size_t payload = error_frame ? 2 : answer.payload_length;
  if (transport == Transport::Usb) payload = std::min(payload, kUsbPayloadCapacity);
  frame[0] = response_report_id(payload);
  if (error_frame) {
    frame[1] = kErrorOpcode;
    common::store_be16(frame + 2, answer.error);
  } else {
    frame[1] = answer.opcode;
    std::memcpy(frame + 2, answer.payload, payload);
  }
  if (transport == Transport::Usb) {
    std::memset(frame + 2 + payload, 0, kUsbReportSize - 2 - payload);
    return kUsbReportSize;
  }
  frame[2 + payload] = common::crc8(frame, 2 + payload);
  return 3 + payload;
}

}  // namespace vantorsim::gen2
