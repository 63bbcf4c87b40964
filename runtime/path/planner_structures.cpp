// The node pool, the closed-set hash table and the fixed-capacity deque.
// Allocation failures come back as false, never as an exception: a planner that cannot get its
// memory rejects the request instead.
#include "path/planner_structures.h"

#include <algorithm>
#include <new>

namespace kestrum {

bool NodeFactory::allocate(int32_t newSize, int32_t newLimit) {
  release();
  if (newSize < 0) return false;
  // Default-initialised on purpose: a node is written when it is taken.
  nodes.reset(new (std::nothrow) Node[static_cast<size_t>(newSize)]);
  if (nodes == nullptr) return false;
  size = newSize;
  limit = std::max(newLimit, 0);
  nextFree = 0;
  return true;
}

void NodeFactory::release() {
  nodes.reset();
  size = 0;
  limit = 0;
  nextFree = 0;
}

Node* NodeFactory::take() {
  if (nextFree >= limit || nextFree >= size) return nullptr;
  return &nodes[nextFree++];
}

Node* NodeFactory::takeForCell(int32_t cell) {
  if (nextFree >= limit || cell < 0 || cell >= size) return nullptr;
  ++nextFree;
  return &nodes[cell];
}

bool NodeHashTable::resize(int32_t hashBits) {
  buckets.reset();
  bits = 0;
  mask = 0;
  const int32_t even = std::clamp(hashBits, 0, 24) & ~1;
  buckets.reset(new (std::nothrow) Node*[size_t{1} << even]());
  if (buckets == nullptr) return false;
  bits = even;
  mask = (uint32_t{1} << (even / 2)) - 1;
  return true;
}

uint32_t NodeHashTable::bucketOf(int32_t x, int32_t y) const {
  return (static_cast<uint32_t>(x) & mask) | ((static_cast<uint32_t>(y) & mask) << (bits / 2));
}

void NodeHashTable::insert(Node* node) {
  if (buckets == nullptr) return;
  Node*& head = buckets[bucketOf(node->x, node->y)];
  node->nextInBucket = head;
  head = node;
}

Node* NodeHashTable::find(int32_t x, int32_t y) const {
  if (buckets == nullptr) return nullptr;
  for (Node* node = buckets[bucketOf(x, y)]; node != nullptr; node = node->nextInBucket) {
    if (node->x == x && node->y == y) return node;
  }
  return nullptr;
}

bool NodeHashTable::remove(Node* node) {
  if (buckets == nullptr) return false;
  for (Node** link = &buckets[bucketOf(node->x, node->y)]; *link != nullptr;
       link = &(*link)->nextInBucket) {
    if (*link == node) {
      *link = node->nextInBucket;
      node->nextInBucket = nullptr;
      return true;
    }
  }
  return false;
}

void NodeHashTable::clear() {
  if (buckets != nullptr) std::fill_n(buckets.get(), size_t{1} << bits, nullptr);
}

}  // namespace kestrum
