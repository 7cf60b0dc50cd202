/*
 * Assembles a simulated controller from a model and opens it to clients: through a TCP server in
 * every case, and through a USB socket and a discovery responder when the options ask for them.
 * The faces call the one controller_ from their own threads, so they are built after it.
 */
#include "vantorsim/simulator.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "network/discovery_face.h"
#include "network/tcp_face.h"
#include "usb/usb_face.h"
#include "vantorsim/hid_wire.h"

namespace vantorsim {

namespace {

// The option wins over the environment variable, and an empty variable counts as unset. With
// directory "/run/hid" and no name, the first device of process 1234 gets
// "/run/hid/sim-00001234-0000".
std::string usb_socket_path(const SimulatorOptions& options) {
  std::string directory = options.usb_directory;
  if (directory.empty()) {
    const char* from_environment = std::getenv(hidwire::kDirectoryVariable);
    if (from_environment == nullptr || *from_environment == '\0') {
      throw std::invalid_argument("no USB directory: set usb_directory or VANTORSIM_HID_DIR");
    }
    directory = from_environment;
  }
  std::string name = options.usb_name;
  if (name.empty()) {
    // Zero-padded so that devices of one process list in the order they came.
    static std::atomic<unsigned> next{0};
    char unique[48];
    std::snprintf(unique, sizeof unique, "sim-%08ld-%04u", static_cast<long>(::getpid()), next++);
    name = unique;
  }
  return directory + "/" + name;
}

}  // namespace

struct Simulator::Faces {
  std::unique_ptr<TcpFace> tcp;
  std::unique_ptr<UsbFace> usb;
  std::unique_ptr<DiscoveryFace> discovery;
};

Simulator::Simulator(std::unique_ptr<Model> model, SimulatorOptions options)
    : options_(std::move(options)), controller_(std::move(model)), faces_(new Faces) {
  faces_->tcp = std::make_unique<TcpFace>(controller_, options_.tcp_address, options_.tcp_port);
  if (options_.usb) {
    faces_->usb = std::make_unique<UsbFace>(controller_, usb_socket_path(options_));
  }
  if (options_.discovery) {
    std::string address =
        options_.discovery_address.empty() ? options_.tcp_address : options_.discovery_address;
    DiscoveryFace::ReplyText reply = options_.discovery_reply;
    if (!reply) {
      // Runs on the responder's thread for each question it answers, so the text follows the
      // model's current state. It holds a bare this, which must outlive the responder.
      reply = [this] {
        return controller_.with_model([](Model& m) { return m.discovery_reply(); });
      };
    }
    faces_->discovery =
        std::make_unique<DiscoveryFace>(address, options_.discovery_port, std::move(reply));
  }
}

// The faces stop before the controller they call goes away.
Simulator::~Simulator() { faces_.reset(); }

uint16_t Simulator::tcp_port() const { return faces_->tcp->port(); }

std::string Simulator::usb_path() const { return faces_->usb ? faces_->usb->path() : ""; }

// Reports the port really bound, also when the option was 0; a result of 0 means there is no
// responder.
uint16_t Simulator::discovery_port() const {
  return faces_->discovery ? faces_->discovery->port() : 0;
}

}  // namespace vantorsim
