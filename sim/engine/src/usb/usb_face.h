// A simulated USB device: a SOCK_SEQPACKET socket file that simhid connects
// to once per open handle.  Each connection gets its own queue of input
// reports, so an answer that comes after its reader gave up waits for the
// next read, as on a real HID device node.
#pragma once

#include <string>

#include "server_loop.h"
#include "vantorsim/controller.h"

namespace vantorsim {

class UsbFace : public ServerLoop {
 public:
  // Serving when the constructor returns; throws std::system_error when the
  // socket file cannot be made (also when a live device already has it).
  UsbFace(Controller& controller, const std::string& path);
  ~UsbFace() override;

  const std::string& path() const { return path_; }

 private:
  void on_receive(Connection& connection, const uint8_t* data, size_t length) override;
  void send_identity(Connection& connection);
  void output_report(Connection& connection, const uint8_t* report, size_t length);
  void feature_report(Connection& connection, const uint8_t* report, size_t length);

  Controller& controller_;
  std::string path_;
  Reply reply_;
};

}  // namespace vantorsim
