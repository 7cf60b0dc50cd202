// A blocking loopback TCP client for the engine's tests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace simtest {

inline sockaddr_in loopback_address(uint16_t port) {
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return where;
}

class TcpClient {
 public:
  explicit TcpClient(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where = loopback_address(port);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    // With Nagle's algorithm off, a small write need not wait for earlier bytes to be
    // acknowledged, which suits tests that send a frame in pieces.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~TcpClient() { ::close(fd_); }
  // A copy would hold the same descriptor, and both destructors would close it.
  TcpClient(const TcpClient&) = delete;
  TcpClient& operator=(const TcpClient&) = delete;

  bool connected() const { return connected_; }

  void send(const std::vector<uint8_t>& bytes) {
    ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

  // Up to `count` bytes, whatever has come when they are all there or the
  // time is up.
  std::vector<uint8_t> receive(size_t count, int milliseconds = 2000) {
    std::vector<uint8_t> got;
    // One deadline covers the whole call: each poll gets only the time left, so bytes that trickle
    // in cannot stretch the wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (got.size() < count) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) break;
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left)) <= 0) break;
      uint8_t buffer[512];
      // Asks for no more than is still wanted, so surplus bytes stay in the socket for the next
      // call.
      ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, count - got.size()), 0);
      if (n <= 0) {
        // Zero means the peer closed in order; a negative result is an error and does not count as
        // a close.
        closed_ = n == 0;
        break;
      }
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }

  // True once the server has closed its side (seen within the time).
  bool closed_by_peer(int milliseconds = 2000) {
    // What is read here is thrown away, so call this after the answers of interest have been
    // received.
    receive(1 << 16, milliseconds);
    return closed_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

}  // namespace simtest
