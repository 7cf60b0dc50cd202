// The far end of a socket pair standing in for a controller's TCP
// connection: for each request the library sends, it writes the responder's
// reply.  A stream has no framing, so after a reply that leaves the library
// waiting for more bytes the peer hangs up; the library then sees the end of
// the stream at once instead of sitting out its time-out.  One thread serves
// every exchange of the process, a fresh socket pair each.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "peer_script.h"

namespace fuzz {

class StreamPeer {
 public:
  explicit StreamPeer(WaitsForMore waits_for_more);
  StreamPeer(const StreamPeer&) = delete;
  StreamPeer& operator=(const StreamPeer&) = delete;

  // A new connection answered by responder; returns the library's end.
  int begin(Responder& responder);
  // Closes the library's end and waits until the peer has let go of it.
  void end();

 private:
  void serve();
  void serve_connection(Responder& responder, int peer);

  WaitsForMore waits_for_more_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Responder* responder_ = nullptr;  // set while a connection is served
  int library_ = -1;
  int peer_ = -1;
  bool served_ = false;
};

}  // namespace fuzz
