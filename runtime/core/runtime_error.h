// Runtime errors raised by the core values. The core cannot stop the program itself (the frame
// sits above it), so it declares the one call it needs and the frame layer defines it: record
// the code and end through the orderly stop. It never returns.
#pragma once

namespace kestrum {

// Array errors: 7 no storage, 8 not dimensioned, 9 index out of range.
enum RuntimeErrorCode : int {
  kErrorShortTransfer = 3,
  kErrorInvalidArgument = 7,
  kErrorNotDimensioned = 8,
  kErrorIndexOutOfRange = 9,
};

[[noreturn]] void failWithError(int code);

}  // namespace kestrum
