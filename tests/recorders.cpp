/*
 * Implements the two file dialogs of ScriptedDialogs. Each call records its title, filters and
 * start folder (plus the overwrite flag when saving) in asked. It then runs the whileAsked hook
 * and takes the next scripted answer, where an empty queue means cancel.
 */
#include "recorders.h"

namespace orv {

namespace {
std::optional<std::filesystem::path> TakeNext(
    std::vector<std::optional<std::filesystem::path>>& q) {
  if (q.empty()) return std::nullopt;
  auto answer = q.front();
  q.erase(q.begin());
  return answer;
}
}  // namespace

std::optional<std::filesystem::path> ScriptedDialogs::OpenFileName(
    std::string_view title, const std::vector<FileFilter>& filters,
    const std::filesystem::path& start) {
  asked.push_back({std::string(title), filters, start});
  // The hook runs before the answer is taken, so a change it makes to the queue decides this
  // call's answer.
  if (whileAsked) whileAsked();
  return TakeNext(openAnswers);
}

std::optional<std::filesystem::path> ScriptedDialogs::SaveFileName(
    std::string_view title, const std::vector<FileFilter>& filters,
    const std::filesystem::path& start, bool confirmOverwrite) {
  asked.push_back({std::string(title), filters, start, confirmOverwrite});
  if (whileAsked) whileAsked();
  return TakeNext(saveAnswers);
}

}  // namespace orv
