#pragma once
// Finding and loading the parameter list that matches the connected ECU.

#include "measure/paramlist.h"

namespace orv {

class Exchange;
struct AppFolders;
struct Settings;

// Asks the ECU for its identification (09 80, reply of 10 bytes, status 0x09, no link-lost
// window) and takes the block version from d0-d1. Then loads, first that opens:
//   1. <user folder>/LST/Ver_<v>.dls
//   2. <program folder>/LST/Ver_<v>.lst
//   3. after the warning that names the missing shipped list, <program folder>/LST/Default.lst
// and when none opens shows the error that Default.lst is missing. A file that opens but is
// rejected ends the lookup (no further candidate). The shipped list's path is remembered in
// list.shippedListPath whatever happens after the identification; on success the list's block
// version is the ECU's and the channel records are built for settings.channelCount.
// Returns true when a list was loaded; on false the list's contents are unchanged.
bool GetLSTDat(Exchange& exchange, const AppFolders& folders, const Settings& settings,
               MessageBoxes& boxes, ParamList& list);

}  // namespace orv
// API ready
