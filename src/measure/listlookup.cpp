#include "measure/listlookup.h"

#include "app/catalogue.h"
#include "app/folders.h"
#include "app/settings.h"
#include "link/exchange.h"

namespace orv {

bool GetLSTDat(Exchange& exchange, const AppFolders& folders, const Settings& settings,
               MessageBoxes& boxes, ParamList& list) {
  // The identification; a failure is the caller's to report (the ECU is unreachable).
  exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
  if (!exchange.ComSendReceive(6, 10, 0x09, 0, false)) return false;
  const std::uint16_t version = exchange.D16(0);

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
