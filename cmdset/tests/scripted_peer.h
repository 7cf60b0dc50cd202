// TCP peers on loopback for what the simulator would never send: one that
// answers the first 3-byte request with exactly the given bytes, one that
// answers it in two pieces at set times, one that never stops sending.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "vantorsim/loopback_listener.h"

namespace cmdset_test {

// A TCP peer on loopback: its one connection is served by `serve` on a
// thread of its own, then kept open until the client closes it.
class LoopbackPeer {
 public:
  explicit LoopbackPeer(std::function<void(int)> serve) {
    listener_ = vantorsim::testing::listen_on_loopback(0, 1);
    if (listener_ < 0) throw std::runtime_error("cannot listen on loopback");
    port_ = vantorsim::testing::bound_port(listener_);
    thread_ = std::thread([this, serve = std::move(serve)] {
      int peer = accept(listener_, nullptr, nullptr);
      if (peer < 0) return;
      serve(peer);
      uint8_t byte;
      while (recv(peer, &byte, 1, 0) > 0) {
      }
      close(peer);
    });
  }
  ~LoopbackPeer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

class ScriptedPeer : public LoopbackPeer {
 public:
  explicit ScriptedPeer(std::vector<uint8_t> answer)
      : LoopbackPeer([answer = std::move(answer)](int peer) {
          uint8_t request[3];
          if (recv(peer, request, sizeof request, MSG_WAITALL) == sizeof request) {
            send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
          }
        }) {}
};

// Answers the first 3-byte request with `head`, then `rest` after rest_ms:
// a controller whose answer comes in two pieces, the first after head_ms.
class TwoPieceAnswerPeer : public LoopbackPeer {
 public:
  TwoPieceAnswerPeer(std::vector<uint8_t> head, int head_ms, std::vector<uint8_t> rest, int rest_ms)
      : LoopbackPeer([=](int peer) {
          uint8_t request[3];
          if (recv(peer, request, sizeof request, MSG_WAITALL) != sizeof request) return;
          std::this_thread::sleep_for(std::chrono::milliseconds(head_ms));
          send(peer, head.data(), head.size(), MSG_NOSIGNAL);
          std::this_thread::sleep_for(std::chrono::milliseconds(rest_ms));
          send(peer, rest.data(), rest.size(), MSG_NOSIGNAL);
        }) {}
};

inline void run_on_cpu(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  sched_setaffinity(0, sizeof one, &one);
}

// Sends zero bytes as fast as the connection takes them for `stream_ms`,
// then stays silent: a controller gone haywire.  Its thread runs on `cpu`.
class StreamingPeer : public LoopbackPeer {
 public:
  StreamingPeer(int stream_ms, int cpu)
      : LoopbackPeer([stream_ms, cpu](int peer) {
          run_on_cpu(cpu);
          std::vector<uint8_t> zeros(64 * 1024, 0);
          auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(stream_ms);
          while (std::chrono::steady_clock::now() < end &&
                 send(peer, zeros.data(), zeros.size(), MSG_NOSIGNAL) > 0) {
          }
        }) {}
};

}  // namespace cmdset_test
