// Path finding speed: findPath on 256², 512² and 1024² maps beside a plain binary-heap A* and
// Boost.Graph's astar_search on the same maps, the plain sorted-list planner of the path tests
// on 256² for scale, and the peak memory of one findPath on 1024².
// Maps: 25 % walls from a fixed seed, the rest costs in (1, 2], start and goal at opposite
// corners, weight 0.5 (which orders like g + h, so every contender expands alike).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/filtered_graph.hpp>
#include <boost/graph/grid_graph.hpp>
#include <boost/property_map/function_property_map.hpp>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "core/basic_array.h"
#include "path/astar_planner.h"
#include "path/path_commands.h"
#include "support/reference_planner.h"

namespace {

using kestrum::BasicArray;

struct BenchMap {
  int32_t side = 0;
  BasicArray cells;
};

// True when the corners are joined through open cells (four directions).
bool cornersJoined(const BasicArray& cells, int32_t side) {
  std::vector<uint8_t> seen(static_cast<size_t>(side) * side, 0);
  std::vector<int32_t> stack{0};
  seen[0] = 1;
  while (!stack.empty()) {
    const int32_t cell = stack.back();
    stack.pop_back();
    if (cell == side * side - 1) return true;
    const int32_t x = cell % side;
    const int32_t y = cell / side;
    const int32_t next[4] = {y > 0 ? cell - side : -1, x + 1 < side ? cell + 1 : -1,
                             x > 0 ? cell - 1 : -1, y + 1 < side ? cell + side : -1};
    for (const int32_t n : next) {
      if (n >= 0 && !seen[n] && cells.data[n] > 0) {
        seen[n] = 1;
        stack.push_back(n);
      }
    }
  }
  return false;
}

// The first seed from a fixed one whose map joins the corners, so every contender finds a path.
const BenchMap& benchMap(int32_t side) {
  static std::map<int32_t, BenchMap> maps;
  BenchMap& map = maps[side];
  if (map.side == side) return map;
  map.side = side;
  kestrum::dimension(map.cells, side, side);
  for (uint32_t seed = 1234567u;; ++seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t i = 0; i < side * side; ++i) {
      const bool wall = unit(random) < 0.25;
      const double value = 1.0 - unit(random);  // in (0, 1]
      map.cells.data[i] = wall ? 0.0 : value;
    }
    map.cells.data[0] = 1.0;
    map.cells.data[side * side - 1] = 1.0;
    if (cornersJoined(map.cells, side)) return map;
  }
}

// The same relative costs the planner uses: -1 for walls, v / largest + 1 otherwise.
std::vector<float> relativeCosts(const BenchMap& map) {
  const int32_t cells = map.side * map.side;
  std::vector<float> costs(static_cast<size_t>(cells));
  float largest = 0;
  for (int32_t i = 0; i < cells; ++i) {
    const float value = static_cast<float>(map.cells.data[i]);
    costs[i] = value > 0 ? value : -1.0f;
    largest = std::max(largest, costs[i]);
  }
  for (float& cost : costs) {
    if (cost > 0) cost = cost / largest + 1.0f;
  }
  return costs;
}

kestrum::SearchRequest cornerRequest(const BenchMap& map) {
  kestrum::SearchRequest request;
  request.width = map.side;
  request.height = map.side;
  request.cells = map.cells.data;
  request.goalX = map.side - 1;
  request.goalY = map.side - 1;
  request.weight = 0.5f;
  return request;
}

void BM_FindPath(benchmark::State& state) {
  const BenchMap& map = benchMap(static_cast<int32_t>(state.range(0)));
  BasicArray path;
  double count = 0;
  for (auto _ : state) {
    count = kestrum::findPath(map.cells, path, 0.5, 0, 0, map.side - 1, map.side - 1);
    benchmark::DoNotOptimize(count);
  }
  // The expansions, counted once outside the timing.
  std::vector<int32_t> expansions;
  kestrum::AStarPlanner planner;
  planner.expansionLog = &expansions;
  kestrum::setupSearch(planner, cornerRequest(map));
  planner.startSearch();
  planner.runSearch();
  state.counters["path"] = count;
  state.counters["expanded"] = static_cast<double>(expansions.size());
}
BENCHMARK(BM_FindPath)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// The textbook A*: a binary heap with duplicates skipped on pop, costs per cell, a closed flag.
struct PlainResult {
  int32_t pathLength = 0;
  int32_t expanded = 0;
};

PlainResult plainHeapAStar(const BenchMap& map) {
  const int32_t side = map.side;
  const std::vector<float> costs = relativeCosts(map);
  const size_t cells = costs.size();
  std::vector<float> best(cells, std::numeric_limits<float>::infinity());
  std::vector<int32_t> parent(cells, -1);
  std::vector<uint8_t> closed(cells, 0);
  using Item = std::pair<float, int32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  const int32_t goal = side * side - 1;
  best[0] = 0;
  open.push({0.0f, 0});
  PlainResult result;
  while (!open.empty()) {
    const int32_t cell = open.top().second;
    open.pop();
    if (closed[cell]) continue;
    closed[cell] = 1;
    ++result.expanded;
    if (cell == goal) break;
    const int32_t x = cell % side;
    const int32_t y = cell / side;
    const int32_t steps[4][2] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
    for (const auto& step : steps) {
      const int32_t nx = x + step[0];
      const int32_t ny = y + step[1];
      if (nx < 0 || ny < 0 || nx >= side || ny >= side) continue;
      const int32_t next = ny * side + nx;
      if (costs[next] < 0 || closed[next]) continue;
      const float g = best[cell] + costs[next];
      if (g >= best[next]) continue;
      best[next] = g;
      parent[next] = cell;
      const float h = static_cast<float>((side - 1 - nx) + (side - 1 - ny));
      open.push({g + 0.5f * (h - g), next});
    }
  }
  if (closed[goal]) {
    for (int32_t cell = goal; cell >= 0; cell = parent[cell]) ++result.pathLength;
  }
  return result;
}

void BM_PlainHeapAStar(benchmark::State& state) {
  const BenchMap& map = benchMap(static_cast<int32_t>(state.range(0)));
  PlainResult result;
  for (auto _ : state) {
    result = plainHeapAStar(map);
    benchmark::DoNotOptimize(result);
  }
  state.counters["path"] = result.pathLength;
  state.counters["expanded"] = result.expanded;
}
BENCHMARK(BM_PlainHeapAStar)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// Boost.Graph: the grid as an implicit grid_graph, walls filtered out, the edge weight the
// cost of the cell entered, Manhattan distance as the heuristic (g + h orders as weight 0.5).
using Grid = boost::grid_graph<2>;
using GridVertex = boost::graph_traits<Grid>::vertex_descriptor;
using GridEdge = boost::graph_traits<Grid>::edge_descriptor;

struct FoundGoal {};

struct OpenCell {
  const Grid* grid = nullptr;
  const std::vector<float>* costs = nullptr;
  bool operator()(const GridVertex& v) const {
    return (*costs)[get(boost::vertex_index, *grid, v)] >= 0;  // grid_graph's get is found by ADL
  }
};

struct GoalVisitor : boost::default_astar_visitor {
  GridVertex goal;
  explicit GoalVisitor(GridVertex target) : goal(target) {}
  template <class Graph>
  void examine_vertex(const GridVertex& v, const Graph&) {
    if (v == goal) throw FoundGoal{};
  }
};

struct ManhattanToGoal : boost::astar_heuristic<Grid, float> {
  GridVertex goal;
  explicit ManhattanToGoal(GridVertex target) : goal(target) {}
  float operator()(const GridVertex& v) const {
    return static_cast<float>((goal[0] - v[0]) + (goal[1] - v[1]));
  }
};

PlainResult boostAStar(const BenchMap& map) {
  const std::vector<float> costs = relativeCosts(map);
  const Grid grid(
      boost::array<size_t, 2>{{static_cast<size_t>(map.side), static_cast<size_t>(map.side)}});
  const OpenCell open{&grid, &costs};
  const boost::filtered_graph<Grid, boost::keep_all, OpenCell> graph(grid, boost::keep_all(), open);
  const auto index = get(boost::vertex_index, grid);
  const size_t cells = costs.size();
  std::vector<GridVertex> predecessors(cells);
  std::vector<float> distances(cells);
  std::vector<float> ranks(cells);
  std::vector<boost::default_color_type> colours(cells);
  const auto weight = boost::make_function_property_map<GridEdge, float>(
      [&](const GridEdge& e) { return costs[get(index, target(e, grid))]; });
  const GridVertex start{{0, 0}};
  const GridVertex goal{{static_cast<size_t>(map.side - 1), static_cast<size_t>(map.side - 1)}};
  PlainResult result;
  try {
    boost::astar_search(
        graph, start, ManhattanToGoal(goal),
        boost::visitor(GoalVisitor(goal))
            .predecessor_map(boost::make_iterator_property_map(predecessors.begin(), index))
            .distance_map(boost::make_iterator_property_map(distances.begin(), index))
            .rank_map(boost::make_iterator_property_map(ranks.begin(), index))
            .color_map(boost::make_iterator_property_map(colours.begin(), index))
            .weight_map(weight));
  } catch (const FoundGoal&) {
    for (GridVertex v = goal;; v = predecessors[get(index, v)]) {
      ++result.pathLength;
      if (v == start) break;
    }
  }
  for (const auto colour : colours) {
    result.expanded += colour == boost::black_color ? 1 : 0;
  }
  return result;
}

void BM_BoostAStar(benchmark::State& state) {
  const BenchMap& map = benchMap(static_cast<int32_t>(state.range(0)));
  PlainResult result;
  for (auto _ : state) {
    result = boostAStar(map);
    benchmark::DoNotOptimize(result);
  }
  state.counters["path"] = result.pathLength;
  state.counters["expanded_closed"] = result.expanded;
}
BENCHMARK(BM_BoostAStar)->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

// The plain planner: sorted open list, scans from the back, hash-chained closed set.
void BM_SortedListPlanner(benchmark::State& state) {
  const BenchMap& map = benchMap(static_cast<int32_t>(state.range(0)));
  kestrum::testing::ReferenceResult result;
  for (auto _ : state) {
    result = kestrum::testing::referenceSearch(cornerRequest(map));
    benchmark::DoNotOptimize(result);
  }
  state.counters["path"] = static_cast<double>(result.path.size());
  state.counters["expanded"] = static_cast<double>(result.expansions.size());
}
BENCHMARK(BM_SortedListPlanner)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(2);

// Peak memory of one findPath: the resident-set peak is reset just before the call, so the
// rise is what the call needed (map array already resident). Large blocks must come from
// fresh mappings, or freed memory of earlier runs would hide the cost.
int64_t statusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::string(field).size());
  }
  return -1;
}

void BM_FindPathPeakMemory(benchmark::State& state) {
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const BenchMap& map = benchMap(static_cast<int32_t>(state.range(0)));
  BasicArray path;
  int64_t rise = 0;
  for (auto _ : state) {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const int64_t before = statusKilobytes("VmRSS:");
    benchmark::DoNotOptimize(
        kestrum::findPath(map.cells, path, 0.5, 0, 0, map.side - 1, map.side - 1));
    rise = statusKilobytes("VmHWM:") - before;
  }
  const double cells = static_cast<double>(map.side) * map.side;
  state.counters["peak_rise_MiB"] = static_cast<double>(rise) / 1024.0;
  state.counters["bytes_per_cell"] = static_cast<double>(rise) * 1024.0 / cells;
}
BENCHMARK(BM_FindPathPeakMemory)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
