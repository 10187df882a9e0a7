#include "lists/listlookup.h"

// Finding and loading the parameter list for an ECU's block version.

#include "common/catalogue.h"
#include "common/folders.h"
#include "common/settings.h"

namespace orv {

bool LoadListForVersion(std::uint16_t version, const AppFolders& folders, const Settings& settings,
                        MessageBoxes& boxes, ParamList& list) {
  const auto shipped = ShippedListPath(folders, version);
  list.shippedListPath = shipped;

  // The user's copy, then the shipped list; a file that opens decides the outcome, even when
  // it turns out not to be a list.
  auto load = [&](const std::filesystem::path& path) {
    // The version belongs to the loaded state only when the load succeeds.
    ParamList next = list;
    next.blockVersion = version;
    const auto result = ReadLstFile(path, next, settings.channelCount, boxes);
    if (result == LstRead::Loaded) list = std::move(next);
    return result;
  };
  for (const auto& path : {UserListPath(folders, version), shipped}) {
    const auto result = load(path);
    if (result != LstRead::CannotOpen) return result == LstRead::Loaded;
  }

  boxes.Show(MsgFormat(msgListMissingUsingDefault, {shipped.string()}), Msg(msgErrRead),
             MsgStyle::Warning);
  const auto result = load(DefaultListPath(folders));
  if (result != LstRead::CannotOpen) return result == LstRead::Loaded;
  boxes.Show(Msg(msgErrNoDefaultList), Msg(msgErrRead), MsgStyle::Error);
  return false;
}

}  // namespace orv
