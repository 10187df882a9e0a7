#include "ecu/connectedlist.h"

#include "link/exchange.h"

namespace orv {

bool GetLSTDat(Exchange& exchange, const AppFolders& folders, const Settings& settings,
               MessageBoxes& boxes, ParamList& list) {
  exchange.SetRequest(0x09, 0x80, 0x00, 0x00, 0x00);
  if (!exchange.ComSendReceive(6, 10, 0x09, 0, false)) return false;
  return LoadListForVersion(exchange.D16(0), folders, settings, boxes, list);
}

}  // namespace orv
