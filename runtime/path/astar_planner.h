// The grid search: the search request, the abstract Planner, AStarPlanner and setupSearch.
// The ordering blends cost so far and Manhattan distance by a weight in 0 ... 1 (0 uniform cost,
// 0.5 A*-like, 1 greedy). Open nodes pop lowest priority first and, among equal priorities, the
// one inserted first; a node put back after a cheaper cost arrived counts as a new insertion.
// Surprising: the open list is a heap keyed by (priority, insertion number) with stale entries
// skipped on pop, and membership lives in one word per cell, not in the hash table. That keeps
// every expansion logarithmic while popping cells in exactly the order a sorted open list
// would. Needs: planner_structures.h.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "path/planner_structures.h"

namespace kestrum {

// The diagonal step factor: √2 as the float the search has always used.
inline constexpr float kDiagonalFactor = 1.4142137f;

struct SearchRequest {
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t goalX = 0;
  int32_t goalY = 0;
  uint8_t diagonalCost = 1;   // 1: a diagonal step costs kDiagonalFactor times the cell cost
  uint8_t allowDiagonal = 0;  // 1: the four diagonal neighbours are searched too
  int32_t poolSize = 0;       // 0: width * height
  int32_t openCapacity = 0;   // 0: width * height
  int32_t hashBits = 8;
  float weight = 0.5f;
  int32_t width = 0;
  int32_t height = 0;
  const double* cells = nullptr;  // cell (x, y) at y * width + x
};

// One entry of the open heap: the key orders by priority, then by insertion number.
struct OpenEntry {
  uint64_t key;
  int32_t cell;
};

struct FreeDeleter {
  void operator()(void* block) const;
};

class Planner {
 public:
  Planner() = default;
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;
  virtual ~Planner() = default;

  virtual void startSearch();
  // True once the search has finished, whether or not it reached the goal; `path` tells.
  virtual bool runSearch() = 0;
  // Every node back to the pool, open list and closed set empty, no path, finished.
  virtual void resetSearch();

  // Cell states: no node, closed, or open with the insertion number of its live heap entry.
  static constexpr uint32_t kNoNode = 0;
  static constexpr uint32_t kClosed = 1;
  static constexpr uint32_t kFirstSequence = 2;

  bool finished = true;
  NodeFactory pool;  // laid out by cell
  SearchRequest request;
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<float[]> costs;  // per cell: -1 blocked, else in (1, 2]
  int32_t runCount = 0;
  std::vector<OpenEntry> open;  // min-heap, may hold stale entries
  int32_t openCount = 0;        // live entries: the open list's size
  int32_t openCapacity = 0;
  uint32_t nextSequence = kFirstSequence;
  std::unique_ptr<uint32_t[], FreeDeleter> cellStates;  // calloc'd: untouched pages stay unmapped
  Node* path = nullptr;
  // When set, the cell index of every node taken off the open list, in order.
  std::vector<int32_t>* expansionLog = nullptr;

 protected:
  // Puts node into the open list under a fresh insertion number; false (and the cell left
  // without a node) when the open list is full.
  bool insertOpen(Node* node, int32_t cell);
  bool growOpen();
  // Takes the lowest live entry off the heap; -1 when the open list is empty.
  int32_t popOpen();
  // Drops stale entries; with renumber, also hands out insertion numbers afresh in order.
  void compactOpen(bool renumber);
  void emptyOpenAndClosed();
};

class AStarPlanner : public Planner {
 public:
  void startSearch() override;
  bool runSearch() override;
};

// Checks the request and prepares planner for it: true on success; false (nothing prepared)
// when the start or goal lies outside the map, they are the same cell, no cell is positive, the
// sizes are not usable, or the memory for the map cannot be had.
bool setupSearch(Planner& planner, const SearchRequest& request);

}  // namespace kestrum
