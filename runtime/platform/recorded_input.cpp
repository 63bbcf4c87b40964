// Recorded input's text form: the table of event names and their values, the writer, and the
// reader that checks a whole file before anything of it is used. Every number is read as
// decimal digits (a leading minus where the value may be negative) and checked against its
// range before it is stored.
// Needs: nothing but the C++ library.
#include "platform/recorded_input.h"

#include <algorithm>
#include <charconv>

namespace kestrum::platform {

namespace {

// The kinds of value slot an event can hold; rangeOf gives each kind's allowed numbers.
enum class ValueShape : uint8_t {
  kScanCode,
  kCharacter,
  kMagnitude,
  kMouseButton,
  kJoystick,
  kAxis,
  kAxisValue,
  kJoystickButton,
  kOnOff,
  kHat,
  kHatAngle,
};

struct ValueRange {
  int32_t least;
  int32_t most;
};

// These ranges are both the reader's checks and fitEventToForm's clamps. Hat angles span
// kHatCentred (-1) to 31500 here; validHatAngle then narrows them to multiples of 4500.
constexpr ValueRange rangeOf(ValueShape shape) {
  switch (shape) {
    case ValueShape::kScanCode:
      return {1, 255};
    case ValueShape::kCharacter:
      return {32, 126};
    case ValueShape::kMagnitude:
      return {-kMostPointerMagnitude, kMostPointerMagnitude};
    case ValueShape::kMouseButton:
      return {0, 2};
    case ValueShape::kJoystick:
      return {0, 9};
    case ValueShape::kAxis:
      return {0, 7};
    case ValueShape::kAxisValue:
      return {-32768, 32767};
    case ValueShape::kJoystickButton:
      return {0, 31};
    case ValueShape::kOnOff:
      return {0, 1};
    case ValueShape::kHat:
      return {0, 3};
    case ValueShape::kHatAngle:
      return {kHatCentred, 31500};
  }
  // Reached only for a value outside the enumeration.
  return {0, 0};
}

// Only the first valueCount entries of shapes are used.
struct KindForm {
  RecordedKind kind;
  std::string_view name;
  int valueCount;
  ValueShape shapes[3];
  bool named;  // the rest of the line is a name
};

// One entry per event, in the order of RecordedKind; the header of recorded_input.h lists the
// same names and values for people.
constexpr KindForm kKindForms[] = {
    {RecordedKind::kKeyDown, "key-down", 1, {ValueShape::kScanCode}, false},
    {RecordedKind::kKeyRepeat, "key-repeat", 1, {ValueShape::kScanCode}, false},
    {RecordedKind::kKeyUp, "key-up", 1, {ValueShape::kScanCode}, false},
    {RecordedKind::kKeyTapEnd, "key-tap-end", 1, {ValueShape::kScanCode}, false},
    {RecordedKind::kText, "text", 1, {ValueShape::kCharacter}, false},
    {RecordedKind::kMotion, "motion", 2, {ValueShape::kMagnitude, ValueShape::kMagnitude}, false},
    {RecordedKind::kWheel, "wheel", 1, {ValueShape::kMagnitude}, false},
    {RecordedKind::kButtonDown, "button-down", 1, {ValueShape::kMouseButton}, false},
    {RecordedKind::kButtonUp, "button-up", 1, {ValueShape::kMouseButton}, false},
    {RecordedKind::kButtonTapEnd, "button-tap-end", 1, {ValueShape::kMouseButton}, false},
    {RecordedKind::kPointer, "pointer", 2, {ValueShape::kMagnitude, ValueShape::kMagnitude}, false},
    {RecordedKind::kJoystick, "joystick", 1, {ValueShape::kJoystick}, true},
    {RecordedKind::kJoystickAxis,
     "joystick-axis",
     3,
     {ValueShape::kJoystick, ValueShape::kAxis, ValueShape::kAxisValue},
     false},
    {RecordedKind::kJoystickButton,
     "joystick-button",
     3,
     {ValueShape::kJoystick, ValueShape::kJoystickButton, ValueShape::kOnOff},
     false},
    {RecordedKind::kJoystickHat,
     "joystick-hat",
     3,
     {ValueShape::kJoystick, ValueShape::kHat, ValueShape::kHatAngle},
     false},
    {RecordedKind::kJoystickGone, "joystick-gone", 1, {ValueShape::kJoystick}, false},
    {RecordedKind::kFocusLost, "focus-lost", 0, {}, false},
    {RecordedKind::kFocusGained, "focus-gained", 0, {}, false},
    {RecordedKind::kClose, "close", 0, {}, false},
    {RecordedKind::kQuit, "quit", 0, {}, false},
    {RecordedKind::kEnd, "end", 0, {}, false},
};

// Indexing by the kind is correct only because of the static_assert below, which checks that entry
// i holds kind i.
const KindForm& formOf(RecordedKind kind) { return kKindForms[static_cast<size_t>(kind)]; }

constexpr bool tableInKindOrder() {
  for (size_t i = 0; i < std::size(kKindForms); ++i) {
    if (static_cast<size_t>(kKindForms[i].kind) != i) return false;
  }
  return true;
}
static_assert(tableInKindOrder(), "kKindForms is indexed by RecordedKind");

constexpr std::string_view kHeaderWord = "kestrum-input";
constexpr std::string_view kSeedWord = "seed";
constexpr std::string_view kTapsWord = "taps";
constexpr std::string_view kCentredWord = "centred";
constexpr int32_t kLargestScreenSide = 16384;

// 9000 and -1 (centred) pass; 1000 and -4500 fail.
bool validHatAngle(int64_t angle) {
  return angle == kHatCentred || (angle >= 0 && angle <= 31500 && angle % 4500 == 0);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view skipBlanks(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && isBlank(text[start])) ++start;
  return text.substr(start);
}

// The next blank-separated word of rest; rest moves past it and the blanks after it.
std::string_view takeWord(std::string_view* rest) {
  std::string_view text = skipBlanks(*rest);
  size_t end = 0;
  while (end < text.size() && !isBlank(text[end])) ++end;
  *rest = skipBlanks(text.substr(end));
  return text.substr(0, end);
}

// Decimal digits, with a minus sign only where least is negative. At most 19 digits, so the
// value fits before its range is checked.
bool readNumber(std::string_view word, int64_t least, int64_t most, int64_t* value) {
  bool negative = !word.empty() && word[0] == '-';
  std::string_view digits = negative ? word.substr(1) : word;
  if (digits.empty() || digits.size() > 19 || (negative && least >= 0)) return false;
  uint64_t magnitude = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
  }
  if (magnitude > (uint64_t{1} << 62)) return false;
  int64_t number = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (number < least || number > most) return false;
  *value = number;
  return true;
}

// Keeps fault messages to one short line: at most 40 bytes of the word, with control bytes shown
// as '?'.
std::string quoted(std::string_view word) {
  std::string text = "\"";
  for (char c : word.substr(0, 40)) {
    text += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  }
  if (word.size() > 40) text += "...";
  return text + "\"";
}

// The word "centred" is accepted only in a hat-angle slot. Every other value goes through
// readNumber with its shape's range, and hat angles must then also be multiples of 4500.
bool readValue(std::string_view word, ValueShape shape, int32_t* value, std::string* fault) {
  if (shape == ValueShape::kHatAngle && word == kCentredWord) {
    *value = kHatCentred;
    return true;
  }
  ValueRange range = rangeOf(shape);
  int64_t number = 0;
  bool read = readNumber(word, range.least, range.most, &number);
  // For example, 4500 passes readNumber's range and then this check, but 4000 passes the range and
  // fails here.
  if (read && shape == ValueShape::kHatAngle) read = validHatAngle(number);
  if (!read) {
    if (word.empty()) {
      *fault = "a value is missing";
    } else if (shape == ValueShape::kHatAngle) {
      *fault = quoted(word) + " is no hat angle (0, 4500, ... 31500 or centred)";
    } else {
      *fault = quoted(word) + " is not a whole number from " + std::to_string(range.least) +
               " to " + std::to_string(range.most);
    }
    return false;
  }
  *value = static_cast<int32_t>(number);
  return true;
}

bool validNameByte(unsigned char c) { return c >= 32 && c != 127; }

// The name is the whole rest of the line after the values. takeWord has already dropped the blanks
// before it, and an empty name is allowed. A tab inside the name counts as a control character.
bool readName(std::string_view rest, std::string_view* name, std::string* fault) {
  if (rest.size() > kMostJoystickNameBytes) {
    *fault = "the joystick name is longer than 255 bytes";
    return false;
  }
  for (char c : rest) {
    if (!validNameByte(static_cast<unsigned char>(c))) {
      *fault = "the joystick name holds a control character";
      return false;
    }
  }
  *name = rest;
  return true;
}

// Linear search of the 21 names. An empty word matches none, so it yields null.
const KindForm* formNamed(std::string_view name) {
  for (const KindForm& form : kKindForms) {
    if (form.name == name) return &form;
  }
  return nullptr;
}

// One event line (without its line end). Checks the line on its own: the order of events and
// the joysticks' numbering are checkRecording's.
bool readEventLine(std::string_view line, RecordedEvent* event, std::string* fault) {
  std::string_view rest = line;
  int64_t frame = 0;
  int64_t read = 0;
  std::string_view word = takeWord(&rest);
  if (!readNumber(word, 1, static_cast<int64_t>(kMostStamp), &frame)) {
    *fault = "the frame " + quoted(word) + " is not a whole number from 1";
    return false;
  }
  word = takeWord(&rest);
  if (!readNumber(word, 0, static_cast<int64_t>(kMostStamp), &read)) {
    *fault = "the read " + quoted(word) + " is not a whole number from 0";
    return false;
  }
  word = takeWord(&rest);
  const KindForm* form = formNamed(word);
  if (form == nullptr) {
    *fault = word.empty() ? std::string("the event is missing") : "unknown event " + quoted(word);
    return false;
  }
  RecordedEvent parsed;
  parsed.frame = static_cast<uint64_t>(frame);
  parsed.read = static_cast<uint64_t>(read);
  parsed.kind = form->kind;
  for (int i = 0; i < form->valueCount; ++i) {
    // The fault gets the event's name in front, for example "text: "200" is not a whole number
    // from 32 to 126".
    if (!readValue(takeWord(&rest), form->shapes[i], &parsed.values[i], fault)) {
      *fault = std::string(form->name) + ": " + *fault;
      return false;
    }
  }
  if (form->named) {
    if (!readName(rest, &parsed.name, fault)) return false;
  } else if (!rest.empty()) {
    *fault = std::string(form->name) + " takes " + std::to_string(form->valueCount) +
             (form->valueCount == 1 ? " value" : " values") + ", not " + quoted(rest);
    return false;
  }
  *event = parsed;
  return true;
}

// The fields are fixed in order: seed must come before taps. "taps seed 1" fails, because "seed"
// is still left after taps. Versions up to 10^9 are read first, so a newer version gets its own
// message rather than a range error.
bool readHeaderLine(std::string_view line, RecordingHeader* header, std::string* fault) {
  std::string_view rest = line;
  if (takeWord(&rest) != kHeaderWord) {
    *fault = "the first line does not start with kestrum-input: not a recording of input";
    return false;
  }
  int64_t version = 0;
  std::string_view word = takeWord(&rest);
  if (!readNumber(word, 1, 1000000000, &version)) {
    *fault = "the format version " + quoted(word) + " is not a whole number from 1";
    return false;
  }
  if (version > kRecordingVersion) {
    *fault = "it is written in format version " + std::to_string(version) +
             ", newer than this runtime reads (" + std::to_string(kRecordingVersion) + ")";
    return false;
  }
  int64_t width = 0;
  int64_t height = 0;
  std::string_view widthWord = takeWord(&rest);
  std::string_view heightWord = takeWord(&rest);
  if (!readNumber(widthWord, 1, kLargestScreenSide, &width) ||
      !readNumber(heightWord, 1, kLargestScreenSide, &height)) {
    *fault = "the header's screen size is not two whole numbers from 1 to 16384";
    return false;
  }
  RecordingHeader parsed;
  parsed.version = static_cast<int32_t>(version);
  parsed.screenWidth = static_cast<int32_t>(width);
  parsed.screenHeight = static_cast<int32_t>(height);
  word = takeWord(&rest);
  if (word == kSeedWord) {
    int64_t seed = 0;
    // UINT32_MAX fits in int64, so readNumber can check the full seed range.
    if (!readNumber(takeWord(&rest), 0, UINT32_MAX, &seed)) {
      *fault = "the header's seed is not a whole number from 0 to 4294967295";
      return false;
    }
    parsed.hasSeed = true;
    parsed.seed = static_cast<uint32_t>(seed);
    word = takeWord(&rest);
  }
  if (word == kTapsWord) {
    parsed.recordsTaps = true;
    word = takeWord(&rest);
  }
  if (!word.empty()) {
    *fault = "the header ends in " + quoted(word) + ", not in \"seed\" and a number, then \"taps\"";
    return false;
  }
  *header = parsed;
  return true;
}

// The next line of text (without "\n" and a "\r" before it); text moves past it.
std::string_view takeLine(std::string_view* text, size_t* rawLength) {
  size_t end = text->find('\n');
  std::string_view line = text->substr(0, end);
  *text = end == std::string_view::npos ? std::string_view() : text->substr(end + 1);
  *rawLength = line.size();
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Blank lines count as comments.
bool isComment(std::string_view line) {
  std::string_view text = skipBlanks(line);
  return text.empty() || text[0] == '#';
}

std::string atLine(uint64_t number, const std::string& fault) {
  return "line " + std::to_string(number) + ": " + fault;
}

// The joysticks of a recording are opened in order, and only an opened one is used.
bool joystickInOrder(const RecordedEvent& event, int* opened, std::string* fault) {
  bool names = event.kind == RecordedKind::kJoystick;
  bool uses =
      event.kind >= RecordedKind::kJoystickAxis && event.kind <= RecordedKind::kJoystickGone;
  int index = event.values[0];
  if (names) {
    if (index != *opened) {
      *fault = "joystick " + std::to_string(index) + " is opened while " + std::to_string(*opened) +
               " are open (they are numbered in order from 0)";
      return false;
    }
    ++*opened;
  } else if (uses && index >= *opened) {
    *fault = "joystick " + std::to_string(index) + " is used before it was opened";
    return false;
  }
  return true;
}

template <typename Integer>
void appendDecimal(std::string* text, Integer value) {
  // 24 bytes hold any 64-bit value in decimal with its sign.
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  text->append(digits, result.ptr);
}

}  // namespace

// Equal stamps are not before each other, so many events may share one frame and read.
bool stampBefore(const RecordedEvent& a, const RecordedEvent& b) {
  return a.frame < b.frame || (a.frame == b.frame && a.read < b.read);
}

// Each value is clamped to its shape's range. For example, motion 2000000 becomes 1000000, and a
// hat angle of 1000 stays in range but is not a multiple of 4500, so it becomes centred. Slots
// past valueCount are zeroed. Leading blanks are dropped from the name because the reader's
// takeWord would drop them anyway.
void fitEventToForm(RecordedEvent* event, std::string* nameStore) {
  const KindForm& form = formOf(event->kind);
  // The reader refuses frame 0, so frames start at 1.
  event->frame = std::clamp<uint64_t>(event->frame, 1, kMostStamp);
  event->read = std::min(event->read, kMostStamp);
  for (int i = 0; i < 3; ++i) {
    if (i >= form.valueCount) {
      event->values[i] = 0;
      continue;
    }
    ValueRange range = rangeOf(form.shapes[i]);
    int32_t& value = event->values[i];
    value = std::clamp(value, range.least, range.most);
    if (form.shapes[i] == ValueShape::kHatAngle && !validHatAngle(value)) value = kHatCentred;
  }
  if (!form.named) {
    event->name = std::string_view();
    return;
  }
  std::string_view name = skipBlanks(event->name);
  nameStore->assign(name.substr(0, kMostJoystickNameBytes));
  for (char& c : *nameStore) {
    if (!validNameByte(static_cast<unsigned char>(c))) c = '?';
  }
  event->name = *nameStore;
}

// Writes the fields in the order readHeaderLine expects; the values themselves are not checked
// here.
std::string formatRecordingHeader(const RecordingHeader& header) {
  std::string text(kHeaderWord);
  text += ' ';
  appendDecimal(&text, header.version);
  text += ' ';
  appendDecimal(&text, header.screenWidth);
  text += ' ';
  appendDecimal(&text, header.screenHeight);
  if (header.hasSeed) {
    text += ' ';
    text += kSeedWord;
    text += ' ';
    appendDecimal(&text, header.seed);
  }
  if (header.recordsTaps) {
    text += ' ';
    text += kTapsWord;
  }
  text += '\n';
  return text;
}

// A centred hat is written as the word, because the reader refuses -1 as a number. An empty name
// writes nothing after the values, and that line reads back with an empty name.
void appendRecordedEvent(std::string* text, const RecordedEvent& event) {
  const KindForm& form = formOf(event.kind);
  appendDecimal(text, event.frame);
  *text += ' ';
  appendDecimal(text, event.read);
  *text += ' ';
  *text += form.name;
  for (int i = 0; i < form.valueCount; ++i) {
    *text += ' ';
    if (form.shapes[i] == ValueShape::kHatAngle && event.values[i] == kHatCentred) {
      *text += kCentredWord;
    } else {
      appendDecimal(text, event.values[i]);
    }
  }
  if (form.named && !event.name.empty()) {
    *text += ' ';
    *text += event.name;
  }
  *text += '\n';
}

// header and eventCount are written only when the whole text passes. number counts every line,
// comments too, so faults name the line as it stands in the file. A comment after end is allowed;
// an event after it is not.
bool checkRecording(std::string_view text, RecordingHeader* header, uint64_t* eventCount,
                    std::string* fault) {
  if (text.size() > kMostRecordingBytes) {
    *fault = "it is larger than 256 MiB";
    return false;
  }
  if (text.empty()) {
    *fault = "the file is empty";
    return false;
  }
  std::string_view rest = text;
  size_t rawLength = 0;
  std::string_view line = takeLine(&rest, &rawLength);
  // The first line is measured before any header parsing, so an overlong line fails as too long
  // rather than as a bad header.
  if (rawLength > kMostRecordingLineBytes) {
    *fault = atLine(1, "longer than 1024 bytes");
    return false;
  }
  RecordingHeader parsed;
  std::string problem;
  if (!readHeaderLine(line, &parsed, &problem)) {
    *fault = atLine(1, problem);
    return false;
  }
  uint64_t number = 1;
  uint64_t count = 0;
  int joysticksOpened = 0;
  bool ended = false;
  // Starts at frame 1, read 0, the smallest stamp an event line can hold, so the first event
  // always passes the order check.
  RecordedEvent previous;
  previous.frame = 1;
  previous.read = 0;
  while (!rest.empty()) {
    line = takeLine(&rest, &rawLength);
    ++number;
    if (rawLength > kMostRecordingLineBytes) {
      *fault = atLine(number, "longer than 1024 bytes");
      return false;
    }
    if (isComment(line)) continue;
    RecordedEvent event;
    if (!readEventLine(line, &event, &problem)) {
      *fault = atLine(number, problem);
      return false;
    }
    if (ended) {
      *fault = atLine(number, "an event after end");
      return false;
    }
    if (stampBefore(event, previous)) {
      *fault = atLine(number, "frame " + std::to_string(event.frame) + " read " +
                                  std::to_string(event.read) + " comes before the event above it");
      return false;
    }
    if (!joystickInOrder(event, &joysticksOpened, &problem)) {
      *fault = atLine(number, problem);
      return false;
    }
    ended = event.kind == RecordedKind::kEnd;
    previous = event;
    ++count;
  }
  *header = parsed;
  *eventCount = count;
  return true;
}

// Skips the first line without reading it. text must outlive this object, since events and their
// names are views into it.
RecordedEvents::RecordedEvents(std::string_view text) : rest_(text) {
  size_t rawLength = 0;
  takeLine(&rest_, &rawLength);  // the header
}

// On a line that does not read, rest_ is cleared, so this call and every later one return false.
// event is written only for a line that reads.
bool RecordedEvents::next(RecordedEvent* event) {
  while (!rest_.empty()) {
    size_t rawLength = 0;
    std::string_view line = takeLine(&rest_, &rawLength);
    if (isComment(line)) continue;
    std::string fault;
    if (!readEventLine(line, event, &fault)) {
      rest_ = std::string_view();
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace kestrum::platform
