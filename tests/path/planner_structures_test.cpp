// The planner's building blocks: bucket choice and chains of the closed set, the deque's
// positions across the wrap of its buffer, and the pool's limits.
#include <gtest/gtest.h>

#include <vector>

#include "path/planner_structures.h"

namespace kestrum {
namespace {

TEST(NodeHashTableTest, BucketTakesLowBitsOfXAndY) {
  struct Case {
    const char* name;
    int32_t hashBits;
    int32_t bits;
    int32_t x;
    int32_t y;
    uint32_t bucket;
  };
  const Case cases[] = {
      {"b8 is x mod 16 + 16 * (y mod 16)", 8, 8, 37, 21, 5 + 16 * 5},
      {"odd bits lose the lowest", 9, 8, 17, 18, 1 + 16 * 2},
      {"at most 24 bits", 30, 24, 4097, 4098, 1 + 4096 * 2},
      {"no bits is one bucket", 0, 0, 123, 456, 0},
      {"negative bits is one bucket", -5, 0, 7, 7, 0},
  };
  for (const Case& c : cases) {
    NodeHashTable table;
    ASSERT_TRUE(table.resize(c.hashBits)) << c.name;
    EXPECT_EQ(table.bits, c.bits) << c.name;
    EXPECT_EQ(table.bucketOf(c.x, c.y), c.bucket) << c.name;
  }
}

TEST(NodeHashTableTest, ChainsKeepNewestFirstAndUnlinkAnywhere) {
  NodeHashTable table;
  ASSERT_TRUE(table.resize(2));  // 4 buckets, one bit of x and of y
  Node a{nullptr, 0, 0, 0, 0, nullptr};
  Node b{nullptr, 2, 0, 0, 0, nullptr};  // same bucket as a
  Node c{nullptr, 4, 2, 0, 0, nullptr};  // same bucket again
  Node other{nullptr, 1, 0, 0, 0, nullptr};
  for (Node* node : {&a, &b, &c, &other}) table.insert(node);
  EXPECT_EQ(table.buckets[0], &c);
  EXPECT_EQ(c.nextInBucket, &b);
  EXPECT_EQ(b.nextInBucket, &a);
  EXPECT_EQ(table.find(2, 0), &b);
  EXPECT_EQ(table.find(6, 0), nullptr);

  EXPECT_TRUE(table.remove(&b));
  EXPECT_EQ(c.nextInBucket, &a);
  EXPECT_EQ(table.find(2, 0), nullptr);
  EXPECT_FALSE(table.remove(&b));
  EXPECT_TRUE(table.remove(&c));
  EXPECT_EQ(table.buckets[0], &a);
  table.clear();
  EXPECT_EQ(table.find(0, 0), nullptr);
  EXPECT_EQ(table.find(1, 0), nullptr);
}

std::vector<int> contents(FixedDeque<int>& deque) {
  std::vector<int> items;
  for (int32_t i = 0; i < deque.size(); ++i) items.push_back(deque.at(i));
  return items;
}

TEST(FixedDequeTest, InsertAndEraseAcrossTheWrap) {
  FixedDeque<int> deque;
  ASSERT_TRUE(deque.reserve(5));
  // Only pushes and pops at the back exist, so lay out a wrapped buffer by hand: elements in
  // slots 3, 4 and 0, and every middle operation crosses the buffer's end.
  deque.empty = false;
  deque.frontIndex = 3;
  deque.backIndex = 0;
  deque.items[3] = 1;
  deque.items[4] = 2;
  deque.items[0] = 3;
  EXPECT_EQ(contents(deque), (std::vector<int>{1, 2, 3}));

  EXPECT_TRUE(deque.insert(1, 9));
  EXPECT_EQ(contents(deque), (std::vector<int>{1, 9, 2, 3}));
  EXPECT_TRUE(deque.insert(4, 8));  // at the size: a push
  EXPECT_EQ(contents(deque), (std::vector<int>{1, 9, 2, 3, 8}));
  EXPECT_FALSE(deque.insert(0, 7));  // full
  EXPECT_FALSE(deque.pushBack(7));
  EXPECT_EQ(deque.back(), 8);

  EXPECT_TRUE(deque.erase(0));
  EXPECT_EQ(contents(deque), (std::vector<int>{9, 2, 3, 8}));
  EXPECT_TRUE(deque.erase(2));
  EXPECT_EQ(contents(deque), (std::vector<int>{9, 2, 8}));
  EXPECT_FALSE(deque.erase(3));
  EXPECT_FALSE(deque.insert(4, 1));  // beyond the size
  EXPECT_FALSE(deque.insert(-1, 1));
  EXPECT_EQ(contents(deque), (std::vector<int>{9, 2, 8}));
}

TEST(FixedDequeTest, EmptiesAndRefillsThroughPops) {
  FixedDeque<int> deque;
  ASSERT_TRUE(deque.reserve(2));
  EXPECT_FALSE(deque.popBack());
  EXPECT_TRUE(deque.insert(0, 1));
  EXPECT_TRUE(deque.insert(0, 2));
  EXPECT_EQ(contents(deque), (std::vector<int>{2, 1}));
  EXPECT_TRUE(deque.popBack());
  EXPECT_TRUE(deque.popBack());
  EXPECT_EQ(deque.size(), 0);
  EXPECT_FALSE(deque.popBack());
  EXPECT_TRUE(deque.pushBack(5));
  EXPECT_EQ(contents(deque), (std::vector<int>{5}));
  deque.clear();
  EXPECT_EQ(deque.size(), 0);

  FixedDeque<int> none;
  ASSERT_TRUE(none.reserve(0));
  EXPECT_FALSE(none.pushBack(1));
  EXPECT_FALSE(none.insert(0, 1));
}

TEST(NodeFactoryTest, HandsOutUpToItsLimit) {
  NodeFactory pool;
  ASSERT_TRUE(pool.allocate(3, 2));
  Node* first = pool.take();
  Node* second = pool.take();
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(pool.take(), nullptr);
  pool.returnAll();
  EXPECT_EQ(pool.take(), first);

  // Laid out by cell: the cell picks the node, the limit still counts them.
  ASSERT_TRUE(pool.allocate(4, 2));
  EXPECT_EQ(pool.takeForCell(3), &pool.nodes[3]);
  EXPECT_EQ(pool.takeForCell(4), nullptr);
  EXPECT_EQ(pool.takeForCell(0), &pool.nodes[0]);
  EXPECT_EQ(pool.takeForCell(1), nullptr);

  // A limit above the size never hands out more nodes than exist.
  ASSERT_TRUE(pool.allocate(1, 5));
  EXPECT_NE(pool.take(), nullptr);
  EXPECT_EQ(pool.take(), nullptr);
  EXPECT_FALSE(pool.allocate(-1, 0));
}

}  // namespace
}  // namespace kestrum
