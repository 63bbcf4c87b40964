// The search: request checks and cost grid, the open heap, and the expansion loop.
// Ties: the heap key is the priority's bits above a 32-bit insertion number, so equal
// priorities pop in insertion order. Insertion numbers are handed out afresh (in key order) in
// the rare search that uses them all up, which keeps that order intact.
#include "path/astar_planner.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace kestrum {

namespace {

// Orders floats as their values compare; -0 and +0 share a key.
uint64_t openKey(float priority, uint32_t sequence) {
  uint32_t bits = std::bit_cast<uint32_t>(priority + 0.0f);
  bits = (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
  return (uint64_t{bits} << 32) | sequence;
}

uint32_t sequenceOf(const OpenEntry& entry) { return static_cast<uint32_t>(entry.key); }

// Four-way min-heap over a vector, moving a hole instead of swapping: a node's four children
// share one or two cache lines, so a pop touches half the lines a binary heap would.
constexpr size_t kHeapArity = 4;

void pushHeap(std::vector<OpenEntry>& heap, OpenEntry entry) {
  size_t hole = heap.size();
  heap.push_back(entry);
  OpenEntry* items = heap.data();
  while (hole > 0) {
    const size_t parent = (hole - 1) / kHeapArity;
    if (items[parent].key <= entry.key) break;
    items[hole] = items[parent];
    hole = parent;
  }
  items[hole] = entry;
}

// Settles entry into the hole at position hole of items[0 .. count - 1]. The hole first goes
// all the way down along the smallest children (the entry is usually a leaf's, so it belongs
// near the bottom), then the entry rises to its place; the child choice compiles to
// conditional moves, which keeps the branch predictor out of it.
void siftDown(OpenEntry* items, size_t count, size_t hole, OpenEntry entry) {
  const size_t top = hole;
  for (;;) {
    const size_t first = kHeapArity * hole + 1;
    if (first >= count) break;
    size_t best = first;
    uint64_t bestKey = items[first].key;
    if (first + kHeapArity <= count) {
      for (size_t child = first + 1; child < first + kHeapArity; ++child) {
        const uint64_t key = items[child].key;
        const bool smaller = key < bestKey;
        best = smaller ? child : best;
        bestKey = smaller ? key : bestKey;
      }
    } else {
      for (size_t child = first + 1; child < count; ++child) {
        if (items[child].key < bestKey) {
          best = child;
          bestKey = items[child].key;
        }
      }
    }
    items[hole] = items[best];
    hole = best;
  }
  while (hole > top) {
    const size_t parent = (hole - 1) / kHeapArity;
    if (items[parent].key <= entry.key) break;
    items[hole] = items[parent];
    hole = parent;
  }
  items[hole] = entry;
}

OpenEntry popHeap(std::vector<OpenEntry>& heap) {
  const OpenEntry top = heap.front();
  const OpenEntry last = heap.back();
  heap.pop_back();
  if (!heap.empty()) siftDown(heap.data(), heap.size(), 0, last);
  return top;
}

void makeHeap(std::vector<OpenEntry>& heap) {
  const size_t count = heap.size();
  if (count < 2) return;
  for (size_t parent = (count - 2) / kHeapArity + 1; parent-- > 0;) {
    siftDown(heap.data(), count, parent, heap[parent]);
  }
}

// v <= 0 (after the conversion to float) is a wall. A value that is not a number or does not
// fit a float is one too: it would otherwise poison the largest value and every priority.
float cellCost(double value) {
  if (!(value > 0.0) || value > static_cast<double>(FLT_MAX)) return -1.0f;
  const float cost = static_cast<float>(value);
  return cost > 0.0f ? cost : -1.0f;
}

}  // namespace

void FreeDeleter::operator()(void* block) const { std::free(block); }

void Planner::startSearch() {
  finished = false;
  runCount = 0;
  path = nullptr;
}

void Planner::resetSearch() {
  pool.returnAll();
  emptyOpenAndClosed();
  path = nullptr;
  finished = true;
}

void Planner::emptyOpenAndClosed() {
  open.clear();
  openCount = 0;
  nextSequence = kFirstSequence;
  if (cellStates != nullptr) {
    std::memset(cellStates.get(), 0,
                static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t));
  }
}

bool Planner::insertOpen(Node* node, int32_t cell) {
  uint32_t* states = cellStates.get();
  if (openCount >= openCapacity) {
    states[cell] = kNoNode;  // the node is lost, as a full open list drops it
    return false;
  }
  if (nextSequence == std::numeric_limits<uint32_t>::max()) compactOpen(true);
  // Stale entries are dropped once they outnumber the live ones, so the heap stays within a
  // small multiple of the open list.
  if (open.size() >= 64 && open.size() > 2 * static_cast<size_t>(openCount)) compactOpen(false);
  // Growth is the one step that can run out of memory; the node is then dropped like one that
  // found the open list full, and no exception leaves the search.
  if (open.size() == open.capacity() && !growOpen()) {
    states[cell] = kNoNode;
    return false;
  }
  const uint32_t sequence = nextSequence++;
  states[cell] = sequence;
  pushHeap(open, OpenEntry{openKey(node->f, sequence), cell});
  ++openCount;
  return true;
}

bool Planner::growOpen() {
  try {
    open.reserve(std::max<size_t>(256, 2 * open.capacity()));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

int32_t Planner::popOpen() {
  uint32_t* states = cellStates.get();
  while (!open.empty()) {
    const OpenEntry top = popHeap(open);
    if (states[top.cell] == sequenceOf(top)) {
      --openCount;
      // Closed from here on: a node is never its own neighbour, so nothing looks at this cell
      // before its expansion ends.
      states[top.cell] = kClosed;
      return top.cell;
    }
  }
  return -1;
}

void Planner::compactOpen(bool renumber) {
  uint32_t* states = cellStates.get();
  std::erase_if(
      open, [states](const OpenEntry& entry) { return states[entry.cell] != sequenceOf(entry); });
  if (!renumber) {
    makeHeap(open);
    return;
  }
  // Sorted ascending is a valid min-heap, and fresh numbers in that order keep every tie.
  std::sort(open.begin(), open.end(),
            [](const OpenEntry& a, const OpenEntry& b) { return a.key < b.key; });
  uint32_t sequence = kFirstSequence;
  for (OpenEntry& entry : open) {
    entry.key = (entry.key & 0xFFFFFFFF00000000u) | sequence;
    states[entry.cell] = sequence;
    ++sequence;
  }
  nextSequence = sequence;
}

void AStarPlanner::startSearch() {
  // A planner started again without a reset drops what the last search left behind.
  if (openCount > 0 || !open.empty() || pool.nextFree > 0) resetSearch();
  Planner::startSearch();
  if (costs == nullptr) return;
  const int32_t cell = request.startY * width + request.startX;
  Node* start = pool.takeForCell(cell);
  if (start == nullptr) return;
  *start = Node{nullptr, request.startX, request.startY, 0.0f, 0.0f, nullptr};
  insertOpen(start, cell);
}

bool AStarPlanner::runSearch() {
  ++runCount;
  finished = true;
  if (costs == nullptr) return true;
  // Everything the loop reads, in locals: writes through nodes cannot then force reloads.
  const float* const costGrid = costs.get();
  uint32_t* const states = cellStates.get();
  Node* const nodes = pool.nodes.get();
  const int32_t mapWidth = width;
  const int32_t mapHeight = height;
  const int32_t goalX = request.goalX;
  const int32_t goalY = request.goalY;
  const float weight = request.weight;
  const bool diagonalMoves = request.allowDiagonal != 0;
  const float diagonalFactor = request.diagonalCost != 0 ? kDiagonalFactor : 1.0f;

  const auto visit = [&](Node* from, int32_t x, int32_t y, float factor) {
    if (x < 0 || y < 0 || x >= mapWidth || y >= mapHeight) return;
    const int32_t cell = y * mapWidth + x;
    const float cost = costGrid[cell];
    if (cost < 0.0f) return;
    const float g = from->g + cost * factor;
    // No overflow: |dx| + |dy| <= width + height - 2 <= width * height - 1.
    const int32_t h = std::abs(goalX - x) + std::abs(goalY - y);
    const float f = g + weight * (static_cast<float>(h) - g);
    const uint32_t state = states[cell];
    Node* node = &nodes[cell];
    if (state == kNoNode) {
      node = pool.takeForCell(cell);
      if (node == nullptr) return;
      node->x = x;
      node->y = y;
    } else if (!(node->g > g)) {
      return;  // closed or open with a path no dearer
    } else if (state != kClosed) {
      --openCount;  // the open node leaves and comes back as a new insertion
    }
    node->parent = from;
    node->g = g;
    node->f = f;
    node->nextInBucket = nullptr;
    insertOpen(node, cell);
  };

  for (int32_t cell = popOpen(); cell >= 0; cell = popOpen()) {
    if (expansionLog != nullptr) expansionLog->push_back(cell);
    Node* node = &nodes[cell];
    const int32_t x = node->x;
    const int32_t y = node->y;
    if (x == goalX && y == goalY) {
      path = node;
      return true;
    }
    if (diagonalMoves) {
      visit(node, x - 1, y - 1, diagonalFactor);
      visit(node, x, y - 1, 1.0f);
      visit(node, x + 1, y - 1, diagonalFactor);
      visit(node, x + 1, y, 1.0f);
      visit(node, x - 1, y, 1.0f);
      visit(node, x - 1, y + 1, diagonalFactor);
      visit(node, x, y + 1, 1.0f);
      visit(node, x + 1, y + 1, diagonalFactor);
    } else {
      visit(node, x, y - 1, 1.0f);
      visit(node, x + 1, y, 1.0f);
      visit(node, x - 1, y, 1.0f);
      visit(node, x, y + 1, 1.0f);
    }
  }
  return true;
}

namespace {

void releaseMap(Planner& planner) {
  planner.costs.reset();
  planner.cellStates.reset();
  planner.pool.release();
  planner.open.clear();
  planner.open.shrink_to_fit();
  planner.openCount = 0;
  planner.width = 0;
  planner.height = 0;
  planner.path = nullptr;
}

}  // namespace

bool setupSearch(Planner& planner, const SearchRequest& request) {
  const int32_t width = request.width;
  const int32_t height = request.height;
  if (request.startX < 0 || request.startX >= width || request.startY < 0 ||
      request.startY >= height || request.goalX < 0 || request.goalX >= width ||
      request.goalY < 0 || request.goalY >= height) {
    return false;
  }
  if (request.startX == request.goalX && request.startY == request.goalY) return false;
  const int64_t cellCount = int64_t{width} * height;
  if (cellCount > std::numeric_limits<int32_t>::max()) return false;
  if (request.cells == nullptr || request.poolSize < 0 || request.openCapacity < 0) return false;
  const int32_t cells = static_cast<int32_t>(cellCount);

  // From here on a failure leaves the planner without a map: the earlier one is gone.
  releaseMap(planner);
  std::unique_ptr<float[]> costs(new (std::nothrow) float[static_cast<size_t>(cells)]);
  if (costs == nullptr) return false;
  float largest = 0.0f;
  for (int32_t i = 0; i < cells; ++i) {
    costs[i] = cellCost(request.cells[i]);
    largest = std::max(largest, costs[i]);
  }
  if (!(largest > 0.0f)) return false;
  for (int32_t i = 0; i < cells; ++i) {
    if (costs[i] >= 0.0f) costs[i] = costs[i] / largest + 1.0f;
  }

  // The pool is laid out by cell, since a cell never has two nodes at once; the size asked for
  // only caps how many are taken. No open list holds more than one entry per cell either.
  const int32_t poolSize = request.poolSize == 0 ? cells : request.poolSize;
  const int32_t openCapacity =
      request.openCapacity == 0 ? cells : std::min(request.openCapacity, cells);
  NodeFactory& pool = planner.pool;
  if (!pool.allocate(cells, poolSize)) return false;
  planner.cellStates.reset(
      static_cast<uint32_t*>(std::calloc(static_cast<size_t>(cells), sizeof(uint32_t))));
  if (planner.cellStates == nullptr) {
    releaseMap(planner);
    return false;
  }

  planner.costs = std::move(costs);
  planner.request = request;
  // Clamped to 0 ... 1; a weight that is not a number orders by cost alone.
  float weight = request.weight;
  if (!(weight >= 0.0f)) weight = 0.0f;
  if (weight > 1.0f) weight = 1.0f;
  planner.request.weight = weight;
  planner.width = width;
  planner.height = height;
  planner.openCapacity = openCapacity;
  planner.nextSequence = Planner::kFirstSequence;
  planner.path = nullptr;
  planner.runCount = 0;
  planner.finished = true;
  return true;
}

}  // namespace kestrum
