// Fuzz target: the reader of recorded input on arbitrary bytes. A text the check accepts must
// give exactly as many events as it counted, each in range and in order, and every event must
// survive being written and read again unchanged; a text it refuses must say why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/recorded_input.h"

namespace {

using kestrum::platform::RecordedEvent;
using kestrum::platform::RecordedEvents;
using kestrum::platform::RecordingHeader;

void require(bool ok) {
  if (!ok) std::abort();
}

bool sameEvent(const RecordedEvent& a, const RecordedEvent& b) {
  return a.frame == b.frame && a.read == b.read && a.kind == b.kind && a.values[0] == b.values[0] &&
         a.values[1] == b.values[1] && a.values[2] == b.values[2] && a.name == b.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  RecordingHeader header;
  uint64_t count = 0;
  std::string fault;
  if (!kestrum::platform::checkRecording(text, &header, &count, &fault)) {
    require(!fault.empty());
    return 0;
  }
  require(header.screenWidth >= 1 && header.screenHeight >= 1);

  std::string written = kestrum::platform::formatRecordingHeader(header);
  RecordedEvents events(text);
  RecordedEvent event;
  RecordedEvent previous;
  uint64_t seen = 0;
  while (events.next(&event)) {
    require(!kestrum::platform::stampBefore(event, previous));
    kestrum::platform::appendRecordedEvent(&written, event);
    previous = event;
    ++seen;
  }
  require(seen == count);

  // Written again, the events read back the same.
  RecordingHeader again;
  uint64_t againCount = 0;
  require(kestrum::platform::checkRecording(written, &again, &againCount, &fault));
  require(againCount == count && again.seed == header.seed && again.hasSeed == header.hasSeed &&
          again.recordsTaps == header.recordsTaps);
  RecordedEvents original(text);
  RecordedEvents rewritten(written);
  RecordedEvent a;
  RecordedEvent b;
  while (original.next(&a)) {
    require(rewritten.next(&b));
    require(sameEvent(a, b));
  }
  require(!rewritten.next(&b));
  return 0;
}
