#include "ecu/connectedlist.h"

#include "ecu/ecucommands.h"

namespace orv {

bool GetLSTDat(Exchange& exchange, const AppFolders& folders, const Settings& settings,
               MessageBoxes& boxes, ParamList& list) {
  return LoadEcuList(exchange, folders, settings, boxes, list) == EcuList::Loaded;
}

EcuList LoadEcuList(Exchange& exchange, const AppFolders& folders, const Settings& settings,
                    MessageBoxes& boxes, ParamList& list) {
  const std::optional<Identification> id = AskIdentification(exchange, false);
  if (!id) return EcuList::NoAnswer;
  return LoadListForVersion(id->BlockVersion(), folders, settings, boxes, list)
             ? EcuList::Loaded
             : EcuList::NotLoaded;
}

}  // namespace orv
