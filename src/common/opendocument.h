#pragma once
// Handing a document to the desktop, telling the user when nothing opened it.

#include <filesystem>

#include "base/services.h"

namespace orv {

// Opens `document` through the shell; when the desktop did not open it, says so with the
// document's full path (error box, caption "Program error."). Returns what the shell answered.
OpenResult OpenDocumentOrTell(Shell& shell, MessageBoxes& boxes,
                              const std::filesystem::path& document);

// The message for a document the desktop did not open, with its full path.
void TellNotOpened(MessageBoxes& boxes, const std::filesystem::path& document);

}  // namespace orv
