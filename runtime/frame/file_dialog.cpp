// The file dialog through zenity. The dialog may change nothing of the game's: the current
// folder is put back and the window returns to full screen or windowed as it was set.
// Needs: platform processes, environment and folders; window procedure; the renderer.
#include "frame/file_dialog.h"

#include <algorithm>
#include <string_view>

#include "engine/engine_state.h"
#include "frame/frame_commands.h"
#include "frame/window_procedure.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "renderer/opengl_varizevu.h"

namespace kestrum {

namespace {

constexpr const char* kNoFile = "NO_FILE";
// The filter is read as the fixed buffer of the dialog it stands for: at most 1023 bytes.
constexpr size_t kFilterCapacity = 1023;

std::vector<std::string> splitAtBars(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = text.find('|', start);
    parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return parts;
}

// "*.png;*.bmp" to "*.png *.bmp"; "*.*" matches every name, dotted or not.
std::string zenityPatterns(const std::string& patterns) {
  std::string result;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string_view one(patterns.data() + start, end - start);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    if (one == "*.*") one = "*";
    if (!one.empty()) {
      if (!result.empty()) result.push_back(' ');
      result.append(one);
    }
    start = end + 1;
  }
  return result;
}

void bringWindowBack() {
  if (engine.renderer == nullptr) return;
  if (engine.fullScreen != 0) {
    engine.renderer->enterFullScreen();
  } else {
    engine.renderer->enterWindowed();
  }
}

}  // namespace

std::vector<std::string> fileDialogWords(bool open, const char* filter, const std::string& folder) {
  std::vector<std::string> words = {"zenity", "--file-selection"};
  // No overwrite question: the game asks its own, as it always had to.
  if (!open) words.push_back("--save");
  if (!folder.empty()) words.push_back("--filename=" + folder + "/");
  std::string text = filter != nullptr ? filter : "";
  if (text.size() > kFilterCapacity) text.resize(kFilterCapacity);
  std::vector<std::string> parts = splitAtBars(text);
  // An empty description ends the list, as an empty string ends a double-zero-terminated one.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty()) break;
    std::string patterns = zenityPatterns(parts[i + 1]);
    if (patterns.empty()) continue;
    words.push_back("--file-filter=" + parts[i] + " | " + patterns);
  }
  return words;
}

BasicString fileDialog(double open, const BasicString& filter) {
  if (platform::isHeadless()) return BasicString(kNoFile);
  std::string folder = platform::currentFolder();
  std::vector<std::string> words = fileDialogWords(open != 0.0, filter.cString(), folder);
  leaveScreenForDialog();
  std::string chosen;
  int status = 0;
  bool ran = platform::runForOutput(words, &chosen, &status);
  if (!folder.empty()) platform::setCurrentFolder(folder.c_str());
  bringWindowBack();
  if (!ran || status != 0) chosen.clear();
  // zenity ends the name with a line feed; a name never holds one in a game's world.
  size_t lineEnd = chosen.find_first_of("\r\n");
  if (lineEnd != std::string::npos) chosen.resize(lineEnd);
  if (chosen.empty()) return BasicString(kNoFile);
  std::replace(chosen.begin(), chosen.end(), '\\', '/');
  return BasicString(chosen.c_str());
}

}  // namespace kestrum
