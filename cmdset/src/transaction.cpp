/*
 * Runs one command through the function table of the port's current transport, holding that
 * transport's lock on the port from the readiness check to the answer, and hands back the first
 * non-zero status.
 */
#include "transaction.h"

#include "platform/port_lock.h"
#include "port_table.h"
#include "settings.h"
#include "transport.h"

namespace linkwerk {
namespace {

// The order matters: the later steps use the socket or device handle without checking it, and a
// discard after the send could throw away this command's own answer.
uint16_t exchange(const TransportOps& transport, Port& port, uint8_t* request, uint8_t* response,
                  int timeout_ms) {
  if (uint16_t status = transport.ready(port)) return status;
  if (uint16_t status = transport.discard(port, timeout_ms)) return status;
  if (uint16_t status = transport.send(port, request, timeout_ms)) return status;
  return transport.receive(port, request, response, timeout_ms);
}

uint16_t locked_exchange(const TransportOps& transport, unsigned port, uint8_t* request,
                         uint8_t* response, int timeout_ms) {
  Port& entry = *port_entry(port);
  // Without the lock, another caller's discard or read could take the answer awaited here.
  platform::PortLockGuard lock(port, lock_of(entry, transport.lock), kPortLockTimeoutMs);
  if (lock.result() == platform::LockResult::TimedOut) return TKCMDSET_MUTEX_TIMEOUT_ERR;
  if (lock.result() == platform::LockResult::Failed) return TKCMDSET_MUTEX_FAILED_ERR;
  return exchange(transport, entry, request, response, timeout_ms);
}

}  // namespace

uint16_t run_transaction(unsigned port, uint8_t* request, uint8_t* response, int timeout_ms) {
  const TransportOps& transport = transport_of(*port_entry(port));
  // A lock that was not obtained also comes back as a non-zero status, so over TCP it counts as a
  // failed command although nothing was sent.
  uint16_t status = locked_exchange(transport, port, request, response, timeout_ms);
  // Counted outside the lock: it touches the disk and must not hold up the
  // next caller of the port.
  if (status != 0 && transport.counts_failed_commands) count_failed_command();
  return status;
}

}  // namespace linkwerk
