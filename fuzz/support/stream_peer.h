// The far end of a socket pair standing in for a controller's TCP
// connection: for each request the library sends, it writes the responder's
// reply.  A stream has no framing, so after a reply that leaves the library
// waiting for more bytes the peer hangs up; the library then sees the end of
// the stream at once instead of sitting out its time-out.
#pragma once

#include <thread>

#include "peer_script.h"

namespace fuzz {

class StreamPeer {
 public:
  // True when the library, having read reply in answer to request, still
  // waits for bytes.
  using WaitsForMore = bool (*)(const Bytes& request, const Bytes& reply);

  StreamPeer(Responder& responder, WaitsForMore waits_for_more);
  // Closes the library's end and waits for the peer to see it.
  ~StreamPeer();
  StreamPeer(const StreamPeer&) = delete;
  StreamPeer& operator=(const StreamPeer&) = delete;

  // The library's end, to be put where the library keeps its connection.
  int library_socket() const { return library_; }

 private:
  void serve();
  void send_all(const Bytes& bytes);

  Responder& responder_;
  WaitsForMore waits_for_more_;
  int library_ = -1;
  int peer_ = -1;
  std::thread thread_;
};

}  // namespace fuzz
