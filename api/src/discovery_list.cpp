/*
 * Keeps the found addresses in one array grouped by adapter, lowest index first, with a count per
 * adapter marking where each group ends.
 */
#include "discovery_list.h"

#include <algorithm>

namespace vantorlib {

size_t FoundList::start_of(size_t adapter) const {
  size_t start = 0;
  for (size_t i = 0; i < adapter; ++i) start += listed_[i];
  return start;
}

void FoundList::drop_last() {
  size_t owner = kMaxAdapters;
  while (listed_[owner - 1] == 0) --owner;
  --listed_[owner - 1];
  --count_;
}

void FoundList::add(size_t adapter, uint32_t address) {
  const size_t start = start_of(adapter);
  const size_t end = start + listed_[adapter];
  if (end >= capacity_) return;
  if (std::find(addresses_ + start, addresses_ + end, address) != addresses_ + end) return;
  // A full list gives up its last entry. Since end is below capacity_, that entry lies past this
  // adapter's group and belongs to a later adapter.
  if (count_ == capacity_) drop_last();
  std::copy_backward(addresses_ + end, addresses_ + count_, addresses_ + count_ + 1);
  addresses_[end] = address;
  ++listed_[adapter];
  ++count_;
}

}  // namespace vantorlib
