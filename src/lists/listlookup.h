#pragma once
// Finding and loading the parameter list that matches an ECU's block version.

#include <cstdint>

#include "lists/paramlist.h"

namespace orv {

struct AppFolders;
struct Settings;

// Loads the list of block version `version`, first that opens:
//   1. <user folder>/LST/Ver_<v>.dls
//   2. <program folder>/LST/Ver_<v>.lst
//   3. after the warning that names the missing shipped list, <program folder>/LST/Default.lst
// and when none opens shows the error that Default.lst is missing. A file that opens but is
// rejected ends the lookup (no further candidate). The shipped list's path is remembered in
// list.shippedListPath whatever happens; on success the list's block version is `version` and
// the channel records are built for settings.channelCount.
// Returns true when a list was loaded; on false the rest of the list is unchanged.
bool LoadListForVersion(std::uint16_t version, const AppFolders& folders, const Settings& settings,
                        MessageBoxes& boxes, ParamList& list);

}  // namespace orv
