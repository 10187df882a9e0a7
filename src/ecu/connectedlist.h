#pragma once
// The parameter list of the ECU on the line.

#include "lists/listlookup.h"

namespace orv {

class Exchange;

// GetLSTDat: asks the ECU for its identification (no link-lost window) and loads the list of
// its block version as LoadListForVersion does. When the ECU does not answer nothing is shown
// (the caller reports it) and the list is unchanged. True when a list was loaded.
bool GetLSTDat(Exchange& exchange, const AppFolders& folders, const Settings& settings,
               MessageBoxes& boxes, ParamList& list);

enum class EcuList { Loaded, NoAnswer, NotLoaded };
// GetLSTDat telling the two failures apart: NoAnswer (nothing shown), or NotLoaded (the ECU
// answered but no list could be read; the list loading told the user why).
EcuList LoadEcuList(Exchange& exchange, const AppFolders& folders, const Settings& settings,
                    MessageBoxes& boxes, ParamList& list);

}  // namespace orv
