// Number and string arrays: the size and capacity rule, bounds checks and their error codes,
// keeping values across a redimension, whole-array copies and text splitting.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/basic_array.h"

namespace kestrum {
namespace {

using ::testing::ExitedWithCode;

// A value that tells every element of a 4-D array from every other.
double marker(int i, int j = 0, int k = 0, int l = 0) {
  // Never below 1 for indices of zero or more, so a 0 read back marks an element that was cleared
  // rather than kept; marker(2, 0, 1) is 1 + 2 + 100 = 103.
  return 1 + i + 10 * j + 100 * k + 1000 * l;
}

// Dimensioning 30 by 30 gives a two-dimensional array with room for 900 elements, all zero, where
// the first index varies fastest.
TEST(BasicArrayTest, ThirtyByThirtyGrid) {
  BasicArray grid;
  dimension(grid, 30, 30);
  EXPECT_EQ(grid.size1, 30);
  EXPECT_EQ(grid.size2, 30);
  EXPECT_EQ(grid.size3, 0);
  EXPECT_EQ(grid.dimensions, 2);
  EXPECT_EQ(grid.stride2, 30);
  // 900 elements round up to the next multiple of 8 strictly above the count: 900 / 8 is 112 with
  // a remainder, so 113 × 8 = 904.
  EXPECT_EQ(grid.elementCapacity, 904);
  EXPECT_FALSE(grid.usesInlineStore());
  // The loop covers the whole capacity, so the four spare elements past 900 must be zero as well.
  for (int i = 0; i < grid.elementCapacity; ++i) ASSERT_EQ(grid.data[i], 0) << i;
  elementAt(grid, 29, 29) = 5;
  elementAt(grid, 1, 2) = 7;
  // Element (29, 29) sits at 29 + 29 × stride2 = 899, the last of the 900 used slots.
  EXPECT_EQ(grid.data[29 + 29 * 30], 5) << "first index varies fastest";
  EXPECT_EQ(grid.data[1 + 2 * 30], 7);
}

TEST(BasicArrayTest, CapacityGrowsInEightsAndLivesInlineUpToSixteen) {
  struct Case {
    double s1, s2, s3, s4;
    int size1, dimensions, capacity;
    bool inlineStore;
  } cases[] = {
      {5, 0, 0, 0, 5, 1, 8, true},      {7, 0, 0, 0, 7, 1, 8, true},
      {8, 0, 0, 0, 8, 1, 16, true},     {15, 0, 0, 0, 15, 1, 16, true},
      {16, 0, 0, 0, 16, 1, 24, false},  {2.5, 0, 0, 0, 2, 1, 8, true},
      {0, 0, 0, 0, 0, 1, 8, true},      {-4, 0, 0, 0, 0, 1, 8, true},
      {2, 3, 4, 5, 2, 4, 128, false},    // 120 elements
      {2, 0, 4, 0, 2, 3, 16, true},      // a missing size counts as 1
      {2.5, 3.5, 0, 0, 2, 2, 16, true},  // the count is the product of the unrounded sizes
  };
  // The count is the product of the sizes, with missing ones as 1, and the capacity is the next
  // multiple of 8 strictly above it, so 8 gives 16 and 16 gives 24. A capacity of 16 or less stays
  // inline. Sizes truncate, so 2.5 becomes 2 and -4 becomes 0. The product 2.5 × 3.5 = 8.75 gives
  // 16, where the rounded 2 × 3 = 6 would give 8.
  for (const Case& c : cases) {
    BasicArray a;
    dimension(a, c.s1, c.s2, c.s3, c.s4);
    SCOPED_TRACE(testing::Message() << c.s1 << " x " << c.s2 << " x " << c.s3 << " x " << c.s4);
    EXPECT_EQ(a.size1, c.size1);
    EXPECT_EQ(a.dimensions, c.dimensions);
    EXPECT_EQ(a.elementCapacity, c.capacity);
    EXPECT_EQ(a.usesInlineStore(), c.inlineStore);
  }
}

TEST(BasicArrayTest, RedimensioningWithinCapacityOnlyClears) {
  BasicArray a;
  dimension(a, 30, 30);
  double* block = a.data;
  elementAt(a, 3, 3) = 1;
  // Five elements fit the 904-element block, so it is kept and all of it zeroed. That includes (3,
  // 3) at index 93, which lies outside the new one-dimensional range.
  dimension(a, 5);
  EXPECT_EQ(a.data, block) << "capacity is never shrunk";
  EXPECT_EQ(a.elementCapacity, 904);
  EXPECT_EQ(a.data[3 + 3 * 30], 0) << "the whole capacity is cleared";
  // A first size of 0 leaves the array not dimensioned and sends it back to the inline store of 8.
  dimension(a, 0);
  EXPECT_TRUE(a.usesInlineStore()) << "a first size below 1 gives the block up";
  EXPECT_EQ(a.elementCapacity, 8);
}

void expectError(int code, const std::function<void()>& access) {
  // Each access runs in a death-test child, which must exit with the given code and print runtime
  // error followed by that code on stderr.
  EXPECT_EXIT(access(), ExitedWithCode(code), "runtime error " + std::to_string(code));
}

TEST(BasicArrayTest, AccessErrorsInTheirOrder) {
  // Code 8 is an array that is not dimensioned, whether never dimensioned or emptied by a first
  // size below 1. Code 9 is an index outside a dimension.
  expectError(8, [] {
    BasicArray never;
    elementAt(never, 0);
  });
  expectError(8, [] {
    BasicArray emptied;
    dimension(emptied, 0);
    elementAt(emptied, 0);
  });
  expectError(8, [] {
    BasicArray emptied;
    dimension(emptied, 3);
    // A first size below 1 empties an array that was dimensioned before, even though a later size
    // is given.
    dimension(emptied, -1, 4);
    elementAt(emptied, -1);  // not dimensioned wins over a negative index
  });
  expectError(9, [] {
    BasicArray grid;
    dimension(grid, 30, 30);
    elementAt(grid, 30, 0);
  });
  expectError(9, [] {
    BasicArray grid;
    dimension(grid, 30, 30);
    elementAt(grid, 0, 30);
  });
  expectError(9, [] {
    BasicArray grid;
    dimension(grid, 30, 30);
    elementAt(grid, 0, -1);
  });
  expectError(9, [] {
    BasicArray negative;
    // A negative size in a later dimension leaves no valid index in it, so even (0, 0) is out of
    // range.
    dimension(negative, 3, -2);
    elementAt(negative, 0, 0);
  });
  // An index in a dimension the array does not have would step outside the storage.
  expectError(9, [] {
    BasicArray row;
    dimension(row, 4);
    elementAt(row, 0, 5);
  });
  expectError(9, [] {
    BasicArray gap;
    // The missing middle size counts as 1, so only index 0 is valid there.
    dimension(gap, 3, 0, 2);
    elementAt(gap, 0, 1, 0);
  });
  expectError(9, [] {
    BasicArray box;
    dimension(box, 2, 2, 2);
    // The array has three dimensions, so a fourth index other than 0 is out of range.
    elementAt(box, 1, 1, 1, 1);
  });
  expectError(8, [] {
    BasicStringArray never;
    elementAt(never, 0);
  });
  expectError(9, [] {
    BasicStringArray names;
    dimension(names, 3);
    // Three elements take indices 0 to 2.
    elementAt(names, 3);
  });
}

// A size product that overflows 32 bits must not wrap into a small block that is then indexed.
TEST(BasicArrayTest, RunawaySizesRaiseNoStorage) {
  const double inf = std::numeric_limits<double>::infinity();
  // Each size set must end the process with code 7 at dimension time. 20000 × 20000 is 4e8
  // elements, 3.2e9 bytes of doubles, and 2 × 2 × 2 × 4e9 is 3.2e10 elements.
  const std::vector<std::vector<double>> cases = {
      {65536, 65536},  // 2^32: wraps to 0 in 32 bits
      {65536, 65537},  // wraps to 65536
      {1e6, 1e6},     {1e300},
      {inf},          {20000, 20000},  // fits 32 bits, but not a 32-bit address space
      {2, 2, 2, 4e9},
  };
  for (const auto& s : cases) {
    expectError(7, [&] {
      BasicArray a;
      // Absent sizes are passed as 0, which counts as a missing dimension.
      dimension(a, s[0], s.size() > 1 ? s[1] : 0, s.size() > 2 ? s[2] : 0, s.size() > 3 ? s[3] : 0);
    });
  }
  // String arrays keep the same limit: 65536 × 65536 is 2^32 elements.
  expectError(7, [] {
    BasicStringArray a;
    dimension(a, 65536, 65536);
  });
}

TEST(BasicArrayTest, MissingMiddleDimensionKeepsElementsApart) {
  BasicArray gap;
  dimension(gap, 3, 0, 2);
  // A missing middle size still counts toward three dimensions, because a third size is given.
  EXPECT_EQ(gap.dimensions, 3);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) elementAt(gap, i, 0, k) = marker(i, 0, k);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(elementAt(gap, i, 0, k), marker(i, 0, k));
  BasicArray copy;
  // The copy must keep the gap layout, so (2, 0, 1) still reads 103.
  assignArray(copy, gap);
  EXPECT_EQ(elementAt(copy, 2, 0, 1), marker(2, 0, 1));
}

TEST(BasicArrayTest, OddSizeArgumentsStaySafe) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  BasicArray a;
  // A NaN size converts to 0, which leaves the array not dimensioned.
  dimension(a, nan);
  EXPECT_EQ(a.size1, 0);
  dimension(a, 3, -1e30);
  // A size far below the int range saturates to INT32_MIN instead of wrapping.
  EXPECT_EQ(a.size2, INT32_MIN);
  // The product 3 × -1e30 is negative, which gives the minimum capacity of 8, as a count of 0
  // does.
  EXPECT_EQ(a.elementCapacity, 8);
  dimension(a, 3, nan);
  EXPECT_EQ(a.size2, 0);
  // With size2 set to 0 by the NaN, the array is one-dimensional of 3, and index 2 is valid.
  elementAt(a, 2) = 1;
}

TEST(BasicArrayTest, RedimensionKeepsOverlappingElements) {
  struct Case {
    const char* name;
    int from[4];
    int to[4];
  } cases[] = {
      {"3x3 to 2x4, inline", {3, 3, 0, 0}, {2, 4, 0, 0}},
      {"inline to heap", {4, 0, 0, 0}, {40, 2, 0, 0}},
      {"heap to inline", {40, 2, 0, 0}, {3, 0, 0, 0}},
      {"heap to heap", {20, 20, 0, 0}, {25, 10, 0, 0}},
      {"4-D", {3, 2, 2, 2}, {2, 3, 2, 3}},
      {"1-D gains a dimension", {5, 0, 0, 0}, {5, 3, 0, 0}},
      {"2-D loses one", {5, 3, 0, 0}, {6, 0, 0, 0}},
      {"emptied", {5, 3, 0, 0}, {0, 0, 0, 0}},
      {"missing middle dimension", {3, 0, 2, 0}, {2, 0, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BasicArray a;
    dimension(a, c.from[0], c.from[1], c.from[2], c.from[3]);
    // Mirrors the rule that a missing size counts as 1, so filling and checking reach every real
    // element.
    auto extent = [](int size) { return size < 1 ? 1 : size; };
    for (int l = 0; l < extent(c.from[3]); ++l)
      for (int k = 0; k < extent(c.from[2]); ++k)
        for (int j = 0; j < extent(c.from[1]); ++j)
          for (int i = 0; i < c.from[0]; ++i) elementAt(a, i, j, k, l) = marker(i, j, k, l);

    // Elements whose indices fall inside both the old and the new sizes keep their value, and
    // every other new element reads 0.
    redimension(a, c.to[0], c.to[1], c.to[2], c.to[3]);
    EXPECT_EQ(a.size1, c.to[0]);
    EXPECT_EQ(a.size2, c.to[1]);
    EXPECT_EQ(a.size4, c.to[3]);
    for (int l = 0; l < extent(c.to[3]); ++l)
      for (int k = 0; k < extent(c.to[2]); ++k)
        for (int j = 0; j < extent(c.to[1]); ++j)
          for (int i = 0; i < c.to[0]; ++i) {
            // In the emptied case the innermost loop runs zero times, so no element is checked.
            bool kept = i < c.from[0] && j < extent(c.from[1]) && k < extent(c.from[2]) &&
                        l < extent(c.from[3]);
            ASSERT_EQ(elementAt(a, i, j, k, l), kept ? marker(i, j, k, l) : 0)
                << i << "," << j << "," << k << "," << l;
          }
  }
}

TEST(BasicArrayTest, DimensionSizeByNumber) {
  BasicArray a;
  dimension(a, 4, 3, 2);
  // n counts dimensions from 0 and truncates, so 1.9 asks for the second size. A missing fourth
  // size, and any n outside 0 to 3, give 0.
  const std::pair<double, double> cases[] = {{0, 4},   {1, 3}, {2, 2},  {3, 0},
                                             {1.9, 3}, {4, 0}, {-1, 0}, {1e20, 0}};
  for (auto [n, size] : cases) EXPECT_EQ(dimensionSize(a, n), size) << "n = " << n;
  BasicStringArray s;
  // A string array that was never dimensioned reports 0.
  EXPECT_EQ(dimensionSize(s, 0), 0);
}

TEST(BasicArrayTest, FillFromListAndAssignArray) {
  BasicArray list;
  fillFromList(list, {3, 1.5, -2});
  EXPECT_EQ(list.size1, 3);
  EXPECT_EQ(elementAt(list, 0), 3);
  EXPECT_EQ(elementAt(list, 2), -2);
  const double many[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  // The count-and-pointer form takes 20 values, whose capacity of 24 exceeds the inline 16.
  fillFromList(list, 20, many);
  EXPECT_EQ(elementAt(list, 19), 20);
  EXPECT_FALSE(list.usesInlineStore());

  BasicArray grid;
  dimension(grid, 30, 30);
  for (int j = 0; j < 30; ++j)
    for (int i = 0; i < 30; ++i) elementAt(grid, i, j) = marker(i, j);
  BasicArray target;
  fillFromList(target, {9, 9});
  // The target grows from a two-element list to 900 elements and takes the source's sizes and
  // dimension count.
  assignArray(target, grid);
  EXPECT_EQ(target.size1, 30);
  EXPECT_EQ(target.size2, 30);
  EXPECT_EQ(target.dimensions, 2);
  EXPECT_EQ(elementAt(target, 29, 29), marker(29, 29));
  EXPECT_EQ(elementAt(target, 0, 0), marker(0, 0));

  assignArray(grid, grid);
  EXPECT_EQ(elementAt(grid, 12, 7), marker(12, 7)) << "assigning an array to itself keeps it";

  // Copying a smaller array into the larger block keeps the 904 capacity and clears size2, so the
  // target becomes one-dimensional of 20.
  assignArray(target, list);
  EXPECT_EQ(target.size2, 0);
  EXPECT_EQ(elementAt(target, 4), 5);
  EXPECT_EQ(target.elementCapacity, 904) << "capacity is kept";
}

TEST(BasicArrayTest, CopiesAndMovesOwnTheirStorage) {
  // 5 stays in the inline store and 40 needs the heap, so both storage kinds are copied and moved.
  for (int size : {5, 40}) {
    SCOPED_TRACE(size);
    BasicArray original;
    dimension(original, size);
    elementAt(original, 4) = 42;

    BasicArray copy(original);
    EXPECT_TRUE(copy.usesInlineStore() == original.usesInlineStore());
    // Even an inline copy must point at its own store, not the original's.
    EXPECT_NE(copy.data, original.data);
    elementAt(original, 4) = 1;
    EXPECT_EQ(elementAt(copy, 4), 42);

    BasicArray moved(std::move(copy));
    EXPECT_EQ(elementAt(moved, 4), 42);
    // A capacity of 16 or less is inline, which for one dimension means sizes up to 15.
    EXPECT_EQ(moved.usesInlineStore(), size <= 15);
    EXPECT_TRUE(copy.usesInlineStore());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(copy.size1, 0);

    BasicArray assigned;
    dimension(assigned, 100);
    // Assigning into a 100-element array must carry over the source's values.
    assigned = moved;
    EXPECT_EQ(elementAt(assigned, 4), 42);
    std::vector<BasicArray> grown(1, moved);
    grown.resize(20);  // reallocation moves the elements
    EXPECT_EQ(elementAt(grown[0], 4), 42);
    // The storage kind survives the move into the vector's new buffer.
    EXPECT_EQ(grown[0].usesInlineStore(), size <= 15);
  }
}

TEST(BasicArrayTest, StringArraysClearAndCopy) {
  BasicStringArray names;
  // A default string array holds no storage at all.
  EXPECT_EQ(names.data, nullptr);
  dimension(names, 3, 2);
  // 3 × 2 is 6 strings, giving a capacity of 8.
  EXPECT_EQ(names.elementCapacity, 8);
  elementAt(names, 2, 1).assign("last");
  EXPECT_STREQ(names.data[2 + 1 * 3].cString(), "last");
  BasicStringArray copy = names;
  // Four strings fit the 8 already held, so the block is reused and its strings are emptied.
  dimension(names, 4);
  EXPECT_EQ(names.elementCapacity, 8);
  EXPECT_STREQ(elementAt(names, 3).cString(), "") << "dimension empties reused strings";
  // The copy made before that keeps its own strings.
  EXPECT_STREQ(elementAt(copy, 2, 1).cString(), "last");
  BasicStringArray moved = std::move(copy);
  EXPECT_STREQ(elementAt(moved, 2, 1).cString(), "last");
  dimension(moved, 30);
  // 30 strings need the next multiple of 8 above, 32.
  EXPECT_EQ(moved.elementCapacity, 32);
}

std::vector<std::string> split(const char* text, const char* delimiters, BasicStringArray& parts) {
  // splitText returns the piece count as a double. The pieces fill parts from index 0, and size1
  // becomes their count.
  double count = splitText(BasicString(text), parts, BasicString(delimiters));
  std::vector<std::string> pieces;
  for (int i = 0; i < parts.size1; ++i) pieces.push_back(elementAt(parts, i).cString());
  EXPECT_EQ(count, static_cast<double>(pieces.size()));
  return pieces;
}

// Empty pieces are dropped before and between words but kept after the last word and in text made
// only of delimiters. An empty text gives no pieces, an empty delimiter set gives the whole text,
// and bytes from 0x80 up split as ordinary characters.
TEST(BasicArrayTest, SplitTextPieces) {
  using Pieces = std::vector<std::string>;
  struct Case {
    const char* text;
    const char* delimiters;
    Pieces pieces;
  } cases[] = {
      {"x,y,,z", ",", {"x", "y", "z"}},
      {"x,y,,", ",", {"x", "y", ""}},
      {"x,,,", ",", {"x", "", ""}},
      {",,x", ",", {"x"}},
      {"", ",", {}},
      {",", ",", {""}},
      {",,,", ",", {"", "", ""}},
      {"a b;c", " ;", {"a", "b", "c"}},
      {"abc", "", {"abc"}},
      {"one", ",", {"one"}},
      {"\xe9t\xe9,\xff", ",", {"\xe9t\xe9", "\xff"}},
  };
  for (const Case& c : cases) {
    BasicStringArray parts;
    // Dimensioned well beyond any case, so the check shows splitText shrinking size1 to the piece
    // count, 0 for empty text.
    dimension(parts, 40);
    EXPECT_EQ(split(c.text, c.delimiters, parts), c.pieces) << '"' << c.text << '"';
    if (c.pieces.empty()) {
      EXPECT_EQ(parts.size1, 0);
    }
  }
}

TEST(BasicArrayTest, SplitTextOfItsOwnElement) {
  BasicStringArray parts;
  dimension(parts, 2);
  elementAt(parts, 1).assign("left|right");
  BasicString delimiters("|");
  // The text to split is element 1 of the array being filled, so it must be read before the pieces
  // overwrite elements 0 and 1.
  EXPECT_EQ(splitText(elementAt(parts, 1), parts, delimiters), 2);
  EXPECT_STREQ(elementAt(parts, 0).cString(), "left");
  EXPECT_STREQ(elementAt(parts, 1).cString(), "right");
}

}  // namespace
}  // namespace kestrum
