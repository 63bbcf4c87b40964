// A planner written the plain way, as a yardstick for the fast one: the open list is a sorted
// FixedDeque with insertion by halving search and an open node is found by a scan from the back;
// the closed set is the NodeHashTable and nodes come from the NodeFactory in order.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "path/astar_planner.h"

namespace kestrum::testing {

struct ReferenceResult {
  bool accepted = false;  // false: the request was rejected
  bool found = false;
  std::vector<std::pair<int32_t, int32_t>> path;  // start first
  std::vector<int32_t> expansions;                // cell index of every node taken off the list
};

ReferenceResult referenceSearch(const SearchRequest& request);

}  // namespace kestrum::testing
