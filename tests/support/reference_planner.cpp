// The plain planner: each step as directly as it can be written, with no shortcut that could
// hide a difference in ordering. Slow on purpose (every expansion scans the open list).
#include "support/reference_planner.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "path/planner_structures.h"

namespace kestrum::testing {

namespace {

// The open list is kept in falling f, so its back holds the lowest f; costs hold one normalised
// cost per cell, with -1 for blocked.
struct Search {
  const SearchRequest& request;
  float weight;
  std::vector<float> costs;
  NodeFactory pool;
  FixedDeque<Node*> open;
  NodeHashTable closed;

  // First position whose priority is <= f; positions with a higher priority send the search
  // toward the back.
  void insertSorted(Node* node) {
    int32_t low = 0;
    int32_t high = open.size();
    while (low < high) {
      const int32_t middle = (low + high) / 2;
      if (open.at(middle)->f > node->f) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    // Inserting before entries of equal f keeps older equals nearer the back: f values [9,5,5,3]
    // with a new 5 become [9,new,5,5,3], so the old 5s are expanded first.
    open.insert(low, node);
  }

  int32_t findOpen(int32_t x, int32_t y) {
    // The scan runs from the back and returns the match nearest the back.
    for (int32_t i = open.size() - 1; i >= 0; --i) {
      if (open.at(i)->x == x && open.at(i)->y == y) return i;
    }
    return -1;
  }

  void visit(Node* from, int32_t x, int32_t y, bool diagonal) {
    if (x < 0 || y < 0 || x >= request.width || y >= request.height) return;
    const float cost = costs[static_cast<size_t>(y) * request.width + x];
    // A negative cost marks a blocked cell.
    if (cost < 0) return;
    const float factor = diagonal && request.diagonalCost ? 1.4142137f : 1.0f;
    const float g = from->g + cost * factor;
    // h is the Manhattan distance to the goal.
    const int32_t h = std::abs(request.goalX - x) + std::abs(request.goalY - y);
    // f blends g and h: weight 0 orders by cost so far, weight 1 by distance alone; g = 3, h = 5
    // and weight 0.5 give 4.
    const float f = g + weight * (static_cast<float>(h) - g);
    // A closed cell reached more cheaply is reopened: it leaves the closed set and goes back into
    // the open list.
    if (Node* node = closed.find(x, y)) {
      if (node->g > g) {
        closed.remove(node);
        node->parent = from;
        node->g = g;
        node->f = f;
        insertSorted(node);
      }
      return;
    }
    const int32_t position = findOpen(x, y);
    if (position >= 0) {
      Node* node = open.at(position);
      // Only a strictly lower g changes the parent; an equal cost keeps the first one.
      if (node->g > g) {
        open.erase(position);
        node->parent = from;
        node->g = g;
        node->f = f;
        insertSorted(node);
      }
      return;
    }
    Node* node = pool.take();
    // With the pool empty, the neighbour is skipped.
    if (node == nullptr) return;
    *node = Node{from, x, y, f, g, nullptr};
    insertSorted(node);
  }
};

bool outside(const SearchRequest& r, int32_t x, int32_t y) {
  return x < 0 || y < 0 || x >= r.width || y >= r.height;
}

}  // namespace

ReferenceResult referenceSearch(const SearchRequest& request) {
  ReferenceResult result;
  // An outside start or goal, or one equal to the other, is rejected with accepted left false.
  if (outside(request, request.startX, request.startY) ||
      outside(request, request.goalX, request.goalY) ||
      (request.startX == request.goalX && request.startY == request.goalY)) {
    return result;
  }
  float weight = request.weight;
  // The negated test also turns NaN into 0.
  if (!(weight >= 0)) weight = 0;
  if (weight > 1) weight = 1;
  Search search{request, weight, {}, {}, {}, {}};
  const int32_t cells = request.width * request.height;
  float largest = 0;
  for (int32_t y = 0; y < request.height; ++y) {
    for (int32_t x = 0; x < request.width; ++x) {
      const double v = request.cells[y * request.width + x];
      // Values that are not finite or are beyond the range of float become blocked cells.
      const bool usable = std::isfinite(v) && v <= FLT_MAX;
      const float value = usable ? static_cast<float>(v) : -1.0f;
      if (value <= 0) {
        search.costs.push_back(-1);
      } else {
        search.costs.push_back(value);
        largest = std::max(largest, value);
      }
    }
  }
  // A grid with no passable cell is rejected.
  if (largest <= 0) return result;
  for (float& cost : search.costs) {
    // Costs are mapped into (1, 2]: with largest 8, a 4 becomes 1.5 and an 8 becomes 2.
    if (cost > 0) cost = cost / largest + 1;
  }
  // A size of 0 means one entry per cell.
  const int32_t poolSize = request.poolSize != 0 ? request.poolSize : cells;
  search.pool.allocate(poolSize, poolSize);
  search.open.reserve(request.openCapacity != 0 ? request.openCapacity : cells);
  search.closed.resize(request.hashBits);
  result.accepted = true;

  Node* start = search.pool.take();
  *start = Node{nullptr, request.startX, request.startY, 0, 0, nullptr};
  search.open.pushBack(start);
  const bool diagonal = request.allowDiagonal != 0;
  while (search.open.size() > 0) {
    Node* node = search.open.back();
    search.open.popBack();
    // The expansion is recorded before the goal test, so the goal is the last entry when found.
    result.expansions.push_back(node->y * request.width + node->x);
    if (node->x == request.goalX && node->y == request.goalY) {
      search.closed.insert(node);
      result.found = true;
      // The path follows the parents back to the start, then is reversed so the start comes first.
      for (const Node* step = node; step != nullptr; step = step->parent) {
        result.path.emplace_back(step->x, step->y);
      }
      std::reverse(result.path.begin(), result.path.end());
      return result;
    }
    const int32_t x = node->x;
    const int32_t y = node->y;
    // The neighbour order is fixed (row above from left to right, then right, left, then row
    // below); with the tie rule it decides which node of equal f is expanded first.
    if (diagonal) search.visit(node, x - 1, y - 1, true);
    search.visit(node, x, y - 1, false);
    if (diagonal) search.visit(node, x + 1, y - 1, true);
    search.visit(node, x + 1, y, false);
    search.visit(node, x - 1, y, false);
    if (diagonal) search.visit(node, x - 1, y + 1, true);
    search.visit(node, x, y + 1, false);
    if (diagonal) search.visit(node, x + 1, y + 1, true);
    search.closed.insert(node);
  }
  // An empty open list ends the search with found still false.
  return result;
}

}  // namespace kestrum::testing
