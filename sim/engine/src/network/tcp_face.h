// The controller's TCP server: cuts each client's byte stream into frames
// with the model's frame length and sends back what the controller answers.
#pragma once

#include <cstdint>
#include <string>

#include "server_loop.h"
#include "vantorsim/controller.h"

namespace vantorsim {

class TcpFace : public ServerLoop {
 public:
  // Listening when the constructor returns; throws std::system_error when
  // the address cannot be bound.  Port 0 picks a free one.
  TcpFace(Controller& controller, const std::string& address, uint16_t port);
  ~TcpFace() override;

  uint16_t port() const { return port_; }

 private:
  void on_receive(Connection& connection, const uint8_t* data, size_t length) override;
  void answer(Connection& connection, const uint8_t* frame, size_t length);

  Controller& controller_;
  uint16_t port_ = 0;
  Reply reply_;  // the loop thread's scratch, kept to spare a large stack frame
};

}  // namespace vantorsim
