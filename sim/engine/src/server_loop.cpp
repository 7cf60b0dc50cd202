/*
 * Runs one thread that sleeps in poll() on a wake eventfd, the listener and one entry per client.
 * Received bytes go to on_receive, which can fill a connection's outbox through queue() or
 * queue_now(); flush() then sends what is due. The outbox stays sorted by due time, so its head
 * alone decides when that client next needs the loop. Connections carry no lock: they belong to
 * the loop thread until stop() has joined it.
 */
#include "server_loop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace vantorsim {

namespace {

constexpr size_t kReceiveChunk = 4096;
// A client that sends without reading its answers is not read from while
// this many wait for it, as a controller's full buffers would stall it.
constexpr size_t kMaxQueuedAnswers = 256;
// Out of descriptors: the pending client stays queued and the listener stays
// readable, so accepting again at once would spin.
constexpr auto kAcceptBackoff = std::chrono::milliseconds(100);

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

ServerLoop::ServerLoop(UniqueFd listener, bool packets)
    : listener_(std::move(listener)),
      packets_(packets),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!wake_) throw std::system_error(errno, std::generic_category(), "eventfd");
}

ServerLoop::~ServerLoop() { stop(); }

void ServerLoop::start() { thread_ = std::thread(&ServerLoop::run, this); }

void ServerLoop::stop() {
  // Derived destructors stop the loop and the base destructor calls this again; the second call
  // ends here.
  if (!thread_.joinable()) return;
  uint64_t one = 1;
  // The counter cannot overflow with one write; a failure would only mean
  // it is already signalled.
  ssize_t written = ::write(wake_.get(), &one, sizeof one);
  (void)written;
  // The join comes before the clearing, as the loop thread may still be walking the list.
  thread_.join();
  connections_.clear();
}

void ServerLoop::queue(Connection& connection, const uint8_t* data, size_t length, int delay_ms,
                       bool close_after, bool reset) {
  Outgoing out;
  out.due = Clock::now() + std::chrono::milliseconds(delay_ms);
  // A late answer must not let a later, prompt one overtake it.
  if (!connection.outbox.empty() && out.due < connection.outbox.back().due) {
    // After an answer due in 500 ms, one queued at once with delay 0 takes over the same due time
    // and stays behind it.
    out.due = connection.outbox.back().due;
  }
  out.bytes.assign(data, data + length);
  out.close_after = close_after;
  out.reset = reset;
  connection.outbox.push_back(std::move(out));
}

void ServerLoop::queue_now(Connection& connection, const uint8_t* data, size_t length) {
  Outgoing out;
  out.due = Clock::now();
  out.bytes.assign(data, data + length);
  auto position = connection.outbox.begin();
  // Behind everything already due, so a half-sent answer is never split.
  while (position != connection.outbox.end() && position->due <= out.due) ++position;
  connection.outbox.insert(position, std::move(out));
}

// Milliseconds until the next due answer or the end of the accept pause, whichever comes first; -1
// sleeps until a descriptor has an event.
int ServerLoop::poll_timeout_ms() const {
  auto now = Clock::now();
  int timeout = -1;
  if (accept_resume_ > now) {
    // One more than the truncated count: 2.4 ms left gives 3, where 2 would wake the loop too
    // early.
    timeout = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(accept_resume_ - now).count() + 1);
  }
  for (const Connection& connection : connections_) {
    if (connection.outbox.empty()) continue;
    auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(connection.outbox.front().due - now)
            .count() +
        1;
    if (wait < 0) wait = 0;
    if (timeout < 0 || wait < timeout) timeout = static_cast<int>(wait);
  }
  return timeout;
}

void ServerLoop::run() {
  std::vector<pollfd> fds;
  for (;;) {
    fds.clear();
    fds.push_back({wake_.get(), POLLIN, 0});
    auto now = Clock::now();
    // With no events asked for, the listener still keeps its slot, so client entries start at
    // index 2.
    fds.push_back({listener_.get(), static_cast<short>(now >= accept_resume_ ? POLLIN : 0), 0});
    for (const Connection& connection : connections_) {
      bool takes_input = !connection.closing && connection.outbox.size() < kMaxQueuedAnswers;
      short events = takes_input ? POLLIN : 0;
      // An idle socket is usually writable, so asking for POLLOUT before the head is due would end
      // the poll at once.
      if (!connection.outbox.empty() && connection.outbox.front().due <= now) events |= POLLOUT;
      fds.push_back({connection.fd.get(), events, 0});
    }
    int ready = ::poll(fds.data(), fds.size(), poll_timeout_ms());
    if (ready < 0 && errno != EINTR) return;
    if (fds[0].revents != 0) return;
    if (fds[1].revents & POLLIN) accept_clients();

    // fds and the list stay in step: new clients join at the back, and a connection is erased only
    // as the walk passes it.
    size_t index = 2;
    for (auto it = connections_.begin(); it != connections_.end(); ++index) {
      // Clients accepted above have no entry in fds yet.
      short revents = index < fds.size() ? fds[index].revents : 0;
      bool alive = true;
      // Input goes before a hang-up, so what a client sent just before leaving is still read.
      if (revents & POLLIN) {
        alive = receive(*it);
      } else if (revents & (POLLHUP | POLLERR)) {
        alive = false;
      }
      // Runs without POLLOUT too, so an answer queued by the receive above can leave in the same
      // round.
      if (alive) alive = flush(*it);
      it = alive ? std::next(it) : connections_.erase(it);
    }
  }
}

void ServerLoop::accept_clients() {
  for (;;) {
    int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        accept_resume_ = Clock::now() + kAcceptBackoff;
      }
      return;
    }
    if (!packets_) {
      int one = 1;
      // Answers go out at once, as the controller's would.
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    Connection connection;
    connection.fd = UniqueFd(fd);
    connections_.push_back(std::move(connection));
  }
}

bool ServerLoop::receive(Connection& connection) {
  uint8_t buffer[kReceiveChunk];
  ssize_t n = ::recv(connection.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0) return would_block(errno);
  if (n == 0) return false;
  if (connection.closing) return true;
  on_receive(connection, buffer, static_cast<size_t>(n));
  return true;
}

// A full socket buffer returns true and keeps `sent`, so a later round resumes there; a hard error
// or a close entry returns false.
bool ServerLoop::flush(Connection& connection) {
  auto now = Clock::now();
  while (!connection.outbox.empty() && connection.outbox.front().due <= now) {
    Outgoing& head = connection.outbox.front();
    while (connection.sent < head.bytes.size()) {
      ssize_t n = ::send(connection.fd.get(), head.bytes.data() + connection.sent,
                         head.bytes.size() - connection.sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0) return would_block(errno);
      // A packet goes out whole, but a stream may take 100 of 300 bytes, and the next send then
      // starts at offset 100.
      connection.sent = packets_ ? head.bytes.size() : connection.sent + static_cast<size_t>(n);
    }
    if (head.close_after) {
      if (head.reset) {
        // Lingering for zero seconds turns the close that follows into a reset, dropping unsent
        // data.
        linger abort_now{1, 0};
        ::setsockopt(connection.fd.get(), SOL_SOCKET, SO_LINGER, &abort_now, sizeof abort_now);
      }
      return false;
    }
    connection.outbox.pop_front();
    connection.sent = 0;
  }
  return true;
}

}  // namespace vantorsim
