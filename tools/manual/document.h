#pragma once
// The manual as a PDF: one Markdown file per section, in the order of their file names, each
// section starting on a new page, pictures put in where the text names them, a contents page
// after the first section and the page number at the foot of every page.

#include <QImage>
#include <QString>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orv::manual {

struct Section {
  std::filesystem::path file;
  QString markdown;
  QString title;  // the text of its first "# " heading, else the file name
};

// The *.md files of `folder`, sorted by name. Empty when the folder has none or one cannot be
// read; `error` then says why.
std::vector<Section> ReadSections(const std::filesystem::path& folder, std::string& error);

// The picture names the sections refer to ("![text](name)") that `pictures` lacks.
std::vector<QString> MissingPictures(const std::vector<Section>& sections,
                                     const std::map<QString, QImage>& pictures);

// Prints the sections to `pdf` (through a temporary file renamed into place). False with
// `error` set when the file cannot be written.
bool WriteManual(const std::vector<Section>& sections, const std::map<QString, QImage>& pictures,
                 const std::filesystem::path& pdf, std::string& error);

}  // namespace orv::manual
