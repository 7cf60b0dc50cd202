// The poll() loop both connection faces run on their own thread: accept
// clients, read what they send, and send each client its answers in order,
// each not before its time.  A late answer holds back only the answers of its
// own client, as a busy controller would; other clients go on.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <thread>
#include <vector>

#include "unique_fd.h"

namespace vantorsim {

class ServerLoop {
 public:
  using Clock = std::chrono::steady_clock;

  ServerLoop(const ServerLoop&) = delete;
  ServerLoop& operator=(const ServerLoop&) = delete;

 protected:
  struct Outgoing {
    Clock::time_point due;
    std::vector<uint8_t> bytes;
    bool close_after = false;
    bool reset = false;  // with close_after: an abortive close (RST)
  };

  struct Connection {
    UniqueFd fd;
    std::vector<uint8_t> input;  // stream faces: bytes not yet cut into frames
    std::deque<Outgoing> outbox;
    size_t sent = 0;       // of the outbox head, stream faces only
    bool closing = false;  // no more input is taken
  };

  // `packets`: the listener is SOCK_SEQPACKET, each send and receive is one
  // whole message; otherwise a byte stream.
  ServerLoop(UniqueFd listener, bool packets);
  virtual ~ServerLoop();

  // Derived classes start the thread once they are fully built, and stop it
  // in their destructor before their members go.
  void start();
  void stop();

  // Called on the loop thread with what a client sent: one packet, or the
  // next stream bytes.
  virtual void on_receive(Connection& connection, const uint8_t* data, size_t length) = 0;

  // Queues bytes behind the client's earlier answers, due after delay_ms.
  static void queue(Connection& connection, const uint8_t* data, size_t length, int delay_ms,
                    bool close_after = false, bool reset = false);
  // Queues bytes ahead of every answer not yet due (acknowledgements that a
  // waiting answer must not hold back).
  static void queue_now(Connection& connection, const uint8_t* data, size_t length);

  int listener_fd() const { return listener_.get(); }

 private:
  void run();
  int poll_timeout_ms() const;
  void accept_clients();
  bool receive(Connection& connection);  // false: the client went away
  bool flush(Connection& connection);    // false: the connection is done

  UniqueFd listener_;
  bool packets_;
  Clock::time_point accept_resume_{};
  UniqueFd wake_;
  std::list<Connection> connections_;
  std::thread thread_;
};

}  // namespace vantorsim
