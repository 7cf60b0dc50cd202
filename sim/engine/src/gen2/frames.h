// The second-generation wire: the framing of requests and responses on TCP
// (with CRC-8) and USB (121-byte reports without a check byte), by the
// lengths of the opcode table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vantorsim/model.h"

namespace vantorsim::gen2 {

constexpr uint8_t kErrorOpcode = '*';
constexpr size_t kUsbPayloadCapacity = kUsbReportSize - 2;

// Input report ID of a response carrying payload_length bytes.
uint8_t response_report_id(size_t payload_length);

size_t tcp_frame_length(const uint8_t* data, size_t available, bool* garbage);
bool decode_frame(Transport transport, const uint8_t* frame, size_t length, Request* request,
                  Answer* answer);
size_t encode_frame(Transport transport, const Answer& answer, uint8_t* frame);

}  // namespace vantorsim::gen2
