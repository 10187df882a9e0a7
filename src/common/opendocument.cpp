#include "common/opendocument.h"

// Opening a document on the desktop and telling the user when that failed.

#include <system_error>

#include "common/catalogue.h"

namespace orv {

void TellNotOpened(MessageBoxes& boxes, const std::filesystem::path& document) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(document, ec);
  if (ec) full = document;
  boxes.Show(MsgFormat(msgErrNothingOpens, {full.string()}), Msg(msgErrProgram),
             MsgStyle::ErrorSystemModal);
}

OpenResult OpenDocumentOrTell(Shell& shell, MessageBoxes& boxes,
                              const std::filesystem::path& document) {
  const OpenResult result = shell.Open(document);
  if (result != OpenResult::Opened) TellNotOpened(boxes, document);
  return result;
}

}  // namespace orv
