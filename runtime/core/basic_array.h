// BasicArray: the game program's arrays of one to four dimensions, first index fastest.
// Number arrays (BasicArray) keep up to 16 elements inside the value itself; string arrays
// (BasicStringArray) always use a heap block of BasicString. Capacity grows in steps of 8 and
// is never shrunk, so dimensioning again within the capacity only clears.
// Needs: BasicString; failWithError (runtime_error.h) for errors 7, 8 and 9.
// Surprising: data may point at the array's own inlineStore, so copies and moves re-point it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/basic_string.h"

namespace kestrum {

inline constexpr int32_t kInlineElements = 16;

// Number array. A fresh array has every size 0, elementCapacity 0 and data at inlineStore.
struct BasicArray {
  double* data;
  double inlineStore[kInlineElements];
  int32_t stride2;  // = size1
  int32_t stride3;  // = size1 * size2 (a size of 0 counting as 1)
  int32_t stride4;  // = size1 * size2 * size3 (likewise)
  int32_t size1;    // 0 while the array is not dimensioned
  int32_t size2;
  int32_t size3;
  int32_t size4;
  int32_t dimensions;
  int32_t elementCapacity;

  BasicArray() noexcept;
  BasicArray(const BasicArray& other);
  BasicArray(BasicArray&& other) noexcept;
  BasicArray& operator=(const BasicArray& other);
  BasicArray& operator=(BasicArray&& other) noexcept;
  ~BasicArray();

  bool usesInlineStore() const { return data == inlineStore; }
};

// String array: the same size rules and index arithmetic, no inline storage.
struct BasicStringArray {
  BasicString* data;  // null until the first dimension
  int32_t stride2;
  int32_t stride3;
  int32_t stride4;
  int32_t size1;
  int32_t size2;
  int32_t size3;
  int32_t size4;
  int32_t dimensions;
  int32_t elementCapacity;

  BasicStringArray() noexcept;
  BasicStringArray(const BasicStringArray& other);
  BasicStringArray(BasicStringArray&& other) noexcept;
  BasicStringArray& operator=(const BasicStringArray& other);
  BasicStringArray& operator=(BasicStringArray&& other) noexcept;
  ~BasicStringArray();
};

// Sizes are truncated toward zero; a first size below 1 empties the array. Every element
// becomes 0 or empty. Raises error 7 when the element count is too large or no storage can be
// had.
void dimension(BasicArray& array, double size1, double size2 = 0, double size3 = 0,
               double size4 = 0);
void dimension(BasicStringArray& array, double size1, double size2 = 0, double size3 = 0,
               double size4 = 0);

// Sets new sizes and keeps every element whose indices fit both the old and the new sizes.
void redimension(BasicArray& array, double size1, double size2 = 0, double size3 = 0,
                 double size4 = 0);

// size1 for n = 0, size2 for 1, size3 for 2, size4 for 3; 0 for any other n.
double dimensionSize(const BasicArray& array, double n);
double dimensionSize(const BasicStringArray& array, double n);

// Dimensions the array to count elements and stores values[0 .. count - 1] in them.
void fillFromList(BasicArray& array, double count, const double* values);
void fillFromList(BasicArray& array, std::initializer_list<double> values);

// Dimensions target like source and copies every element of it.
void assignArray(BasicArray& target, const BasicArray& source);

// Cuts text at every byte of delimiters into array (emptied first) and returns the number of
// pieces. Leading delimiters and runs between pieces give no empty pieces; a trailing run of
// k >= 2 delimiters gives k - 1 empty pieces, and a text of only k delimiters gives k.
double splitText(const BasicString& text, BasicStringArray& array, const BasicString& delimiters);

namespace array_detail {

// Error 8 when the array is not dimensioned, else error 9.
[[noreturn]] void failElementAccess(int32_t size1);

// An index fits a dimension the array has when 0 <= index < size; a dimension the array does
// not have (size 0) takes only index 0, so a stray index can never step outside the storage.
// A negative size, from a negative dimension argument, takes no index at all.
inline bool indexFits(int32_t index, int32_t size) {
  uint32_t limit = size > 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(size == 0);
  return static_cast<uint32_t>(index) < limit;
}

template <class Array>
inline std::ptrdiff_t checkedOffset(const Array& array, int32_t i, int32_t j, int32_t k,
                                    int32_t l) {
  // size1 is never negative, and once it is above 0 the storage exists. The checks are joined
  // with & rather than && so the common case takes one branch.
  bool fits = (static_cast<uint32_t>(i) < static_cast<uint32_t>(array.size1)) &
              indexFits(j, array.size2) & indexFits(k, array.size3) & indexFits(l, array.size4);
  if (!fits) [[unlikely]]
    failElementAccess(array.size1);
  // stride2 always equals size1; reading size1, already loaded for the check, keeps a walk's
  // inner loop to one load of the array's fields.
  return static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(j) * array.size1 +
         static_cast<std::ptrdiff_t>(k) * array.stride3 +
         static_cast<std::ptrdiff_t>(l) * array.stride4;
}

}  // namespace array_detail

// The element at (i, j, k, l). Error 8 when the array is not dimensioned; error 9 for a
// negative index or one at or above its dimension's size.
inline double& elementAt(BasicArray& array, int32_t i, int32_t j = 0, int32_t k = 0,
                         int32_t l = 0) {
  return array.data[array_detail::checkedOffset(array, i, j, k, l)];
}

inline BasicString& elementAt(BasicStringArray& array, int32_t i, int32_t j = 0, int32_t k = 0,
                              int32_t l = 0) {
  return array.data[array_detail::checkedOffset(array, i, j, k, l)];
}

inline const double& elementAt(const BasicArray& array, int32_t i, int32_t j = 0, int32_t k = 0,
                               int32_t l = 0) {
  return array.data[array_detail::checkedOffset(array, i, j, k, l)];
}

inline const BasicString& elementAt(const BasicStringArray& array, int32_t i, int32_t j = 0,
                                    int32_t k = 0, int32_t l = 0) {
  return array.data[array_detail::checkedOffset(array, i, j, k, l)];
}

}  // namespace kestrum
