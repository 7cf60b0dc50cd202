// The simulator's request parser and models: bytes a client sends, cut into
// frames as the TCP face cuts its stream or taken as USB output reports, and
// each frame answered by a factory-new controller.  The first byte picks the
// generation (bit 0) and the transport (bit 1).
#include <algorithm>

#include "fuzz_environment.h"
#include "sim_models.h"
#include "vantorsim/model.h"

namespace {

using vantorsim::Controller;
using vantorsim::Transport;

void feed_stream(Controller& controller, const uint8_t* data, size_t size) {
  size_t used = 0;
  while (used < size) {
    bool garbage = false;
    size_t frame = controller.tcp_frame_length(data + used, size - used, &garbage);
    if (frame == 0 || frame > size - used) return;
    if (!garbage) fuzz::exchange(controller, Transport::Tcp, data + used, frame);
    used += frame;
  }
}

void feed_reports(Controller& controller, const uint8_t* data, size_t size) {
  for (size_t used = 0; used < size;) {
    size_t report = std::min(size - used, vantorsim::kUsbReportSize);
    fuzz::Bytes copy(data + used, data + used + report);  // exactly as long as it came
    fuzz::exchange(controller, Transport::Usb, copy.data(), copy.size());
    used += report;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  auto generation = static_cast<fuzz::Generation>(data[0] & 1);
  const bool usb = (data[0] & 2) != 0;
  auto controller = fuzz::make_controller(generation);
  // A copy of exactly the input's length, so a read past the end shows.
  const fuzz::Bytes bytes(data + 1, data + size);
  if (usb) {
    feed_reports(*controller, bytes.data(), bytes.size());
  } else {
    feed_stream(*controller, bytes.data(), bytes.size());
  }
  return 0;
}
