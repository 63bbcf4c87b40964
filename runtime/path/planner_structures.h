// The planner's building blocks: the search node, the node pool, the closed-set hash table and
// the fixed-capacity open-list deque. The search itself (astar_planner.h) keeps its open list in
// a heap and its membership per cell; the hash table and the deque are the plain structures a
// small planner or a checking one builds on.
// Needs: nothing beyond the standard library.
#pragma once

#include <cstdint>
#include <memory>
#include <new>

namespace kestrum {

struct Node {
  Node* parent;
  int32_t x;
  int32_t y;
  float f;  // priority: the open list pops the lowest first
  float g;  // cost of the path so far
  Node* nextInBucket;
};

// Pre-allocated nodes handed out in order. A search may also lay the pool out by cell (one node
// per cell is all a search ever needs) and take the node of a cell; either way `nextFree` counts
// the nodes out and no more than `limit` are handed out.
class NodeFactory {
 public:
  NodeFactory() = default;
  NodeFactory(const NodeFactory&) = delete;
  NodeFactory& operator=(const NodeFactory&) = delete;
  virtual ~NodeFactory() = default;

  // Room for size nodes; limit caps the nodes handed out (take() also stops at size). The
  // nodes are left unwritten, so pages of a large pool that a search never reaches are never
  // touched. False when the memory cannot be had; the factory is then empty.
  bool allocate(int32_t size, int32_t limit);
  void release();

  // The next free node, or none when limit nodes are out.
  Node* take();
  // The node of cell index cell, counted as out; none when limit nodes are out.
  Node* takeForCell(int32_t cell);
  // Counts every node as free again.
  void returnAll() { nextFree = 0; }

  std::unique_ptr<Node[]> nodes;
  int32_t size = 0;
  int32_t limit = 0;
  int32_t nextFree = 0;
};

// Closed set: 2^b chains of nodes, the bucket taken from the low bits of x and y.
class NodeHashTable {
 public:
  NodeHashTable() = default;
  NodeHashTable(const NodeHashTable&) = delete;
  NodeHashTable& operator=(const NodeHashTable&) = delete;
  virtual ~NodeHashTable() = default;

  // b = hashBits with its lowest bit cleared, within 0 ... 24. False when the bucket array
  // cannot be had; the table then has no buckets and holds nothing.
  bool resize(int32_t hashBits);
  // (x AND m) OR ((y AND m) << b/2) with m = 2^(b/2) - 1: for b = 8, x mod 16 + 16 * (y mod 16).
  uint32_t bucketOf(int32_t x, int32_t y) const;
  // New nodes go to the head of their chain.
  void insert(Node* node);
  Node* find(int32_t x, int32_t y) const;
  // Unlinks node; false when it is not in the table.
  bool remove(Node* node);
  void clear();

  int32_t bits = 0;
  uint32_t mask = 0;
  std::unique_ptr<Node*[]> buckets;
};

// Circular buffer of fixed capacity. Positions count from the front; the scratch array carries
// the tail while an element goes in or out in the middle.
template <typename T>
class FixedDeque {
 public:
  FixedDeque() = default;
  FixedDeque(const FixedDeque&) = delete;
  FixedDeque& operator=(const FixedDeque&) = delete;
  virtual ~FixedDeque() = default;

  // Empties the deque and gives it capacity places; false when the memory cannot be had.
  bool reserve(int32_t newCapacity);

  int32_t size() const;
  T& at(int32_t position) { return items[slotOf(position)]; }
  T& back() { return items[backIndex]; }
  // False (and nothing done) when the deque is full.
  bool pushBack(T value);
  // False when the deque is empty.
  bool popBack();
  // Later elements move one place toward the back. False when position is beyond the size or
  // the deque is full.
  bool insert(int32_t position, T value);
  // False when position is not an element.
  bool erase(int32_t position);
  void clear();

  std::unique_ptr<T[]> items;
  std::unique_ptr<T[]> scratch;
  int32_t capacity = 0;
  int32_t frontIndex = 0;
  int32_t backIndex = 0;
  bool empty = true;

 private:
  int32_t slotOf(int32_t position) const {
    return static_cast<int32_t>((static_cast<int64_t>(frontIndex) + position) % capacity);
  }
};

template <typename T>
bool FixedDeque<T>::reserve(int32_t newCapacity) {
  items.reset();
  scratch.reset();
  capacity = 0;
  clear();
  if (newCapacity < 0) return false;
  items.reset(new (std::nothrow) T[static_cast<size_t>(newCapacity)]);
  scratch.reset(new (std::nothrow) T[static_cast<size_t>(newCapacity)]);
  if (items == nullptr || scratch == nullptr) {
    items.reset();
    scratch.reset();
    return false;
  }
  capacity = newCapacity;
  return true;
}

template <typename T>
int32_t FixedDeque<T>::size() const {
  if (empty) return 0;
  return (backIndex - frontIndex + capacity) % capacity + 1;
}

template <typename T>
bool FixedDeque<T>::pushBack(T value) {
  if (size() >= capacity) return false;
  if (empty) {
    frontIndex = 0;
    backIndex = 0;
    empty = false;
  } else {
    backIndex = (backIndex + 1) % capacity;
  }
  items[backIndex] = value;
  return true;
}

template <typename T>
bool FixedDeque<T>::popBack() {
  if (empty) return false;
  if (backIndex == frontIndex) {
    empty = true;
  } else {
    backIndex = (backIndex - 1 + capacity) % capacity;
  }
  return true;
}

template <typename T>
bool FixedDeque<T>::insert(int32_t position, T value) {
  const int32_t count = size();
  if (position < 0 || position > count || count >= capacity) return false;
  if (position == count) return pushBack(value);
  const int32_t tail = count - position;
  for (int32_t i = 0; i < tail; ++i) scratch[i] = items[slotOf(position + i)];
  pushBack(value);  // grows by one place; the tail is rewritten below
  items[slotOf(position)] = value;
  for (int32_t i = 0; i < tail; ++i) items[slotOf(position + 1 + i)] = scratch[i];
  return true;
}

template <typename T>
bool FixedDeque<T>::erase(int32_t position) {
  const int32_t count = size();
  if (position < 0 || position >= count) return false;
  const int32_t tail = count - position - 1;
  for (int32_t i = 0; i < tail; ++i) scratch[i] = items[slotOf(position + 1 + i)];
  for (int32_t i = 0; i < tail; ++i) items[slotOf(position + i)] = scratch[i];
  popBack();
  return true;
}

template <typename T>
void FixedDeque<T>::clear() {
  frontIndex = 0;
  backIndex = 0;
  empty = true;
}

}  // namespace kestrum
