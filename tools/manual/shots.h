#pragma once
// The pictures of the manual: each window opened through the main window's own command, as the
// technician opens it, and photographed once it has filled in.

#include <QImage>
#include <QString>
#include <filesystem>
#include <map>

namespace orv::manual {

class Stage;

// Picture name (as the manual's text refers to it, e.g. "inform.png") to picture. `workDir`
// takes the recording the analysis pictures show. Pictures that could not be taken are missing.
std::map<QString, QImage> TakePictures(Stage& stage, const std::filesystem::path& workDir);

}  // namespace orv::manual
