/*
 * Turns fuzz input into a peer's answers and back into input. Parsing and writing share one
 * layout, so replies kept by a recording run can be written out as a seed and later played in the
 * same order. Both responders leave out untouched when they return false.
 */
#include "peer_script.h"

#include <memory>

namespace fuzz {

PeerScript parse_script(const uint8_t* data, size_t size) {
  PeerScript script;
  if (size == 0) return script;
  script.selector = data[0];
  size_t at = 1;
  while (at + 2 <= size) {
    size_t length = size_t{data[at]} << 8 | data[at + 1];
    at += 2;
    // A length beyond the input is cut to what is left: 01 00 with three bytes after it gives a
    // three-byte reply.
    if (length > size - at) length = size - at;
    script.replies.emplace_back(data + at, data + at + length);
    at += length;
  }
  return script;
}

Bytes write_script(uint8_t selector, const std::vector<Bytes>& replies) {
  Bytes out{selector};
  for (const Bytes& reply : replies) {
    out.push_back(static_cast<uint8_t>(reply.size() >> 8));
    out.push_back(static_cast<uint8_t>(reply.size()));
    out.insert(out.end(), reply.begin(), reply.end());
  }
  return out;
}

bool ScriptResponder::reply(const uint8_t*, size_t, Bytes* out) {
  if (next_ == script_.replies.size()) return false;
  *out = script_.replies[next_++];
  return true;
}

bool RecordingResponder::reply(const uint8_t* request, size_t length, Bytes* out) {
  requests_.emplace_back(request, request + length);
  auto answer = std::make_unique<vantorsim::Reply>();
  controller_.exchange(transport_, request, length, answer.get());
  if (answer->action != vantorsim::ReplyAction::Send) return false;
  out->assign(answer->frame, answer->frame + answer->length);
  replies_.push_back(*out);
  return true;
}

}  // namespace fuzz
