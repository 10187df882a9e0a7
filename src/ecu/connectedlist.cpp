/*
 * Asks the ECU for its identification without the link-lost window and loads the list for the
 * block version it reports, keeping a silent ECU apart from a failed load; GetLSTDat folds
 * LoadEcuList's three outcomes into one bool.
 */
#include "ecu/connectedlist.h"

// Loading the parameter list that matches the connected ECU's block version.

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
