// The caller's address list while every adapter is searched at once.  It
// reads as if the adapters had been searched one after another: adapter by
// adapter, each adapter's controllers in the order they answered, cut at
// the caller's capacity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "discovery_adapters.h"

namespace vantorlib {

class FoundList {
 public:
  FoundList(uint32_t* addresses, uint16_t capacity) : addresses_(addresses), capacity_(capacity) {}

  // Whether an answer on `adapter` could still make the list: once the
  // adapters up to it fill it, nothing later there or beyond can.
  bool has_room_for(size_t adapter) const { return end_of(adapter) < capacity_; }

  // Lists address for adapter, unless it is listed for that adapter already
  // (a controller that answers twice would crowd others out); the last
  // entry makes way when the list is full.
  void add(size_t adapter, uint32_t address);

  uint16_t count() const { return count_; }

 private:
  size_t start_of(size_t adapter) const;
  size_t end_of(size_t adapter) const { return start_of(adapter) + listed_[adapter]; }
  void drop_last();

  uint32_t* addresses_;
  uint16_t capacity_;
  uint16_t count_ = 0;
  uint16_t listed_[kMaxAdapters] = {};  // entries per adapter, in list order
};

}  // namespace vantorlib
