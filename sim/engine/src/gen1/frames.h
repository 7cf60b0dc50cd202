// Finding, checking and building first-generation frames.  The model's
// Request carries the sequence byte as the first byte of its payload, the
// arguments after it, so that the answer can echo it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vantorsim/model.h"

namespace vantorsim::gen1 {

size_t tcp_frame_length(const uint8_t* data, size_t available);
bool decode(Transport transport, const uint8_t* frame, size_t length, Request* request,
            Answer* answer);
size_t encode(Transport transport, const Request& request, const Answer& answer, uint8_t* frame);

}  // namespace vantorsim::gen1
