// BasicArray storage: the size rule shared by both element kinds, obtaining and clearing
// storage, keeping values across a redimension, whole-array copies and text splitting.
// Needs: BasicString, failWithError.
// Surprising: the element count comes from the product of the unrounded size arguments, so
// sizes 2.5 and 3.5 hold 8 elements of capacity 16 although only 2 x 3 can be reached.
#include "core/basic_array.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/number_conversion.h"
#include "core/runtime_error.h"

namespace kestrum {

namespace {

// The most elements one array may hold: 1 GiB of numbers. Game programs ran in a 32-bit
// address space and could never hold more; a larger product is a runaway size, and refusing it
// here keeps it from wrapping into a small block or exhausting the machine.
constexpr double kMaxElements = 134217728.0;  // 2^27

// What dimension needs to know before it touches the array.
struct ArrayShape {
  int32_t size1;
  int32_t size2;
  int32_t size3;
  int32_t size4;
  int32_t capacity;  // next multiple of 8 strictly above the element count
  bool fresh;        // first size below 1: the storage is given up and obtained anew
};

double sizeFactor(double size) { return size < 1 || std::isnan(size) ? 1.0 : size; }

ArrayShape planShape(double s1, double s2, double s3, double s4) {
  ArrayShape shape{};
  shape.fresh = !(s1 >= 1);  // NaN too
  if (shape.fresh) s1 = 0;
  double count = std::trunc(s1 * sizeFactor(s2) * sizeFactor(s3) * sizeFactor(s4));
  if (!(count < kMaxElements)) failWithError(kErrorInvalidArgument);
  int32_t n = static_cast<int32_t>(count);
  shape.capacity = (n / 8) * 8 + 8;
  shape.size1 = saturateToInt32(s1);
  shape.size2 = saturateToInt32(s2);
  shape.size3 = saturateToInt32(s3);
  shape.size4 = saturateToInt32(s4);
  return shape;
}

// Sizes, strides and dimensions. A missing middle dimension (size 0, as in sizes 3, 0, 2)
// steps like a dimension of size 1, as the element count counts it; a plain product would give
// it stride 0 and make every third index land on the same element. With a negative size the
// strides are meaningless, and harmless, because such an array accepts no index at all.
template <class Array>
void applyShape(Array& array, const ArrayShape& shape) {
  array.size1 = shape.size1;
  array.size2 = shape.size2;
  array.size3 = shape.size3;
  array.size4 = shape.size4;
  array.dimensions = shape.size4 != 0 ? 4 : shape.size3 != 0 ? 3 : shape.size2 != 0 ? 2 : 1;
  int64_t stride2 = shape.size1;
  int64_t stride3 = stride2 * std::max(shape.size2, 1);
  int64_t stride4 = stride3 * std::max(shape.size3, 1);
  array.stride2 = static_cast<int32_t>(stride2);
  array.stride3 = static_cast<int32_t>(stride3);
  array.stride4 = static_cast<int32_t>(stride4);
}

template <class Array>
void clearShape(Array& array) {
  array.size1 = array.size2 = array.size3 = array.size4 = 0;
  array.stride2 = array.stride3 = array.stride4 = 0;
  array.dimensions = 0;
}

// Elements reachable through the sizes: size1 x max(size2, 1) x max(size3, 1) x max(size4, 1).
template <class Array>
std::size_t reachableCount(const Array& array) {
  int64_t count = array.size1;
  count *= std::max(array.size2, 1);
  count *= std::max(array.size3, 1);
  count *= std::max(array.size4, 1);
  return static_cast<std::size_t>(count);
}

template <class Array>
void copyShapeFields(Array& target, const Array& source) {
  target.stride2 = source.stride2;
  target.stride3 = source.stride3;
  target.stride4 = source.stride4;
  target.size1 = source.size1;
  target.size2 = source.size2;
  target.size3 = source.size3;
  target.size4 = source.size4;
  target.dimensions = source.dimensions;
  target.elementCapacity = source.elementCapacity;
}

void releaseNumbers(BasicArray& array) {
  if (!array.usesInlineStore()) std::free(array.data);
  array.data = array.inlineStore;
  array.elementCapacity = 0;
}

void releaseStrings(BasicStringArray& array) {
  delete[] array.data;
  array.data = nullptr;
  array.elementCapacity = 0;
}

// The array gives up its storage and its sizes before the error ends the program, so nothing
// points at storage that does not exist.
template <class Array>
[[noreturn]] void failNoStorage(Array& array) {
  clearShape(array);
  failWithError(kErrorInvalidArgument);
}

// Dimension n's size (0 to 3), 0 for any other n.
template <class Array>
double sizeOfDimension(const Array& array, double n) {
  switch (saturateToInt32(n)) {
    case 0:
      return array.size1;
    case 1:
      return array.size2;
    case 2:
      return array.size3;
    case 3:
      return array.size4;
    default:
      return 0;
  }
}

}  // namespace

namespace array_detail {

void failElementAccess(int32_t size1) {
  failWithError(size1 == 0 ? kErrorNotDimensioned : kErrorIndexOutOfRange);
}

}  // namespace array_detail

// ---- Number arrays -------------------------------------------------------------------------

BasicArray::BasicArray() noexcept
    : data(inlineStore),
      inlineStore{},
      stride2(0),
      stride3(0),
      stride4(0),
      size1(0),
      size2(0),
      size3(0),
      size4(0),
      dimensions(0),
      elementCapacity(0) {}

BasicArray::BasicArray(const BasicArray& other) : BasicArray() {
  if (!other.usesInlineStore()) {
    auto* block = static_cast<double*>(
        std::malloc(sizeof(double) * static_cast<std::size_t>(other.elementCapacity)));
    if (block == nullptr) failWithError(kErrorInvalidArgument);
    std::memcpy(block, other.data,
                sizeof(double) * static_cast<std::size_t>(other.elementCapacity));
    data = block;
  } else {
    std::memcpy(inlineStore, other.inlineStore, sizeof(inlineStore));
  }
  copyShapeFields(*this, other);
}

BasicArray::BasicArray(BasicArray&& other) noexcept : BasicArray() { *this = std::move(other); }

BasicArray& BasicArray::operator=(const BasicArray& other) {
  if (this != &other) *this = BasicArray(other);
  return *this;
}

BasicArray& BasicArray::operator=(BasicArray&& other) noexcept {
  if (this == &other) return *this;
  releaseNumbers(*this);
  if (other.usesInlineStore()) {
    std::memcpy(inlineStore, other.inlineStore, sizeof(inlineStore));
  } else {
    data = other.data;
  }
  copyShapeFields(*this, other);
  other.data = other.inlineStore;
  other.elementCapacity = 0;
  clearShape(other);
  return *this;
}

BasicArray::~BasicArray() { releaseNumbers(*this); }

void dimension(BasicArray& array, double size1, double size2, double size3, double size4) {
  ArrayShape shape = planShape(size1, size2, size3, size4);
  if (array.elementCapacity < shape.capacity || shape.fresh) {
    releaseNumbers(array);
    if (shape.capacity > kInlineElements) {
      auto* block = static_cast<double*>(
          std::malloc(sizeof(double) * static_cast<std::size_t>(shape.capacity)));
      if (block == nullptr) failNoStorage(array);
      array.data = block;
    }
    array.elementCapacity = shape.capacity;
  }
  std::fill_n(array.data, array.elementCapacity, 0.0);
  applyShape(array, shape);
}

void redimension(BasicArray& array, double size1, double size2, double size3, double size4) {
  BasicArray fresh;
  dimension(fresh, size1, size2, size3, size4);
  const BasicArray& old = array;
  // Each limit is the smaller of the old and the new size. A limit of 0 means a dimension one
  // side lacks: only its index 0 is carried over, and the dimensions after it still are. A
  // negative limit (a negative size) carries nothing, since that array accepts no index.
  auto copyLimit = [](int32_t freshSize, int32_t oldSize) {
    int32_t limit = std::min(freshSize, oldSize);
    return limit == 0 ? 1 : std::max(limit, 0);
  };
  const int32_t m1 = std::min(fresh.size1, old.size1);
  const int32_t m2 = copyLimit(fresh.size2, old.size2);
  const int32_t m3 = copyLimit(fresh.size3, old.size3);
  const int32_t m4 = copyLimit(fresh.size4, old.size4);
  for (int32_t l = 0; l < m4; ++l)
    for (int32_t k = 0; k < m3; ++k)
      for (int32_t j = 0; j < m2; ++j)
        for (int32_t i = 0; i < m1; ++i) elementAt(fresh, i, j, k, l) = elementAt(old, i, j, k, l);
  if (array.usesInlineStore() || fresh.usesInlineStore()) {
    dimension(array, fresh.size1, fresh.size2, fresh.size3, fresh.size4);
    std::copy_n(fresh.data, reachableCount(fresh), array.data);
  } else {
    array = std::move(fresh);
  }
}

double dimensionSize(const BasicArray& array, double n) { return sizeOfDimension(array, n); }

void fillFromList(BasicArray& array, double count, const double* values) {
  dimension(array, count);
  if (values == nullptr) return;
  std::copy_n(values, array.size1, array.data);
}

void fillFromList(BasicArray& array, std::initializer_list<double> values) {
  fillFromList(array, static_cast<double>(values.size()), values.begin());
}

void assignArray(BasicArray& target, const BasicArray& source) {
  // Dimensioning the target clears it; when it is the source that would wipe the values.
  if (&target == &source) return;
  dimension(target, source.size1, source.size2, source.size3, source.size4);
  std::copy_n(source.data, reachableCount(source), target.data);
}

// ---- String arrays -------------------------------------------------------------------------

BasicStringArray::BasicStringArray() noexcept
    : data(nullptr),
      stride2(0),
      stride3(0),
      stride4(0),
      size1(0),
      size2(0),
      size3(0),
      size4(0),
      dimensions(0),
      elementCapacity(0) {}

BasicStringArray::BasicStringArray(const BasicStringArray& other) : BasicStringArray() {
  if (other.data != nullptr) {
    data = new (std::nothrow) BasicString[static_cast<std::size_t>(other.elementCapacity)];
    if (data == nullptr) failWithError(kErrorInvalidArgument);
    std::copy_n(other.data, other.elementCapacity, data);
  }
  copyShapeFields(*this, other);
}

BasicStringArray::BasicStringArray(BasicStringArray&& other) noexcept : BasicStringArray() {
  *this = std::move(other);
}

BasicStringArray& BasicStringArray::operator=(const BasicStringArray& other) {
  if (this != &other) *this = BasicStringArray(other);
  return *this;
}

BasicStringArray& BasicStringArray::operator=(BasicStringArray&& other) noexcept {
  if (this == &other) return *this;
  releaseStrings(*this);
  data = other.data;
  copyShapeFields(*this, other);
  other.data = nullptr;
  other.elementCapacity = 0;
  clearShape(other);
  return *this;
}

BasicStringArray::~BasicStringArray() { releaseStrings(*this); }

void dimension(BasicStringArray& array, double size1, double size2, double size3, double size4) {
  ArrayShape shape = planShape(size1, size2, size3, size4);
  if (array.elementCapacity < shape.capacity || shape.fresh) {
    releaseStrings(array);
    array.data = new (std::nothrow) BasicString[static_cast<std::size_t>(shape.capacity)];
    if (array.data == nullptr) failNoStorage(array);
    array.elementCapacity = shape.capacity;
  } else {
    // Moving a fresh string in gives the old text's buffer back rather than keeping it.
    for (int32_t i = 0; i < shape.capacity; ++i) array.data[i] = BasicString();
  }
  applyShape(array, shape);
}

double dimensionSize(const BasicStringArray& array, double n) { return sizeOfDimension(array, n); }

double splitText(const BasicString& text, BasicStringArray& array, const BasicString& delimiters) {
  // Private copies: the text or the delimiters may be elements of the array being emptied.
  std::vector<std::string> pieces;
  try {
    const std::string whole = text.cString();
    const std::string set = delimiters.cString();
    dimension(array, 0);
    std::size_t rest = 0;
    while (rest < whole.size()) {
      // Leading delimiters are skipped, unless nothing but delimiters is left: each of those
      // then ends an empty piece.
      std::size_t start = whole.find_first_not_of(set, rest);
      if (start != std::string::npos) rest = start;
      std::size_t cut = whole.find_first_of(set, rest);
      if (cut == std::string::npos) break;
      pieces.push_back(whole.substr(rest, cut - rest));
      rest = cut + 1;
    }
    if (rest < whole.size()) pieces.push_back(whole.substr(rest));
    dimension(array, static_cast<double>(pieces.size()));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      elementAt(array, static_cast<int32_t>(i)).assign(pieces[i].c_str());
    }
  } catch (const std::bad_alloc&) {
    failWithError(kErrorInvalidArgument);
  }
  return static_cast<double>(pieces.size());
}

}  // namespace kestrum
