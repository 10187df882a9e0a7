/*
 * Builds the user manual PDF from a folder of Markdown files. ReadSections loads them in path
 * order and takes each title from its first "# " heading, MissingPictures lists image references
 * the picture map cannot supply, and WriteManual lays each section out as a QTextDocument on the
 * PDF writer, numbers the pages with a contents page after the first section, paints every page
 * with a footer, and moves the finished file into place. Pictures are looked up by the exact name
 * written in the Markdown.
 */
#include "manual/document.h"

// Laying out the manual's sections with their pictures and contents page, and writing the PDF.

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <system_error>

namespace orv::manual {

namespace {

const QRegularExpression& ImageReference() {
  // Matches ![alt](target) and captures the target, which may hold no spaces and no closing
  // parenthesis.
  static const QRegularExpression re(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
  return re;
}

// Height kept free at the bottom of each page for the footer, in the writer's pixels at 96 dpi.
constexpr double kFooterPx = 34.0;
const char* const kFontFamily = "DejaVu Sans";

// Shrinks every picture wider than the text (or taller than most of a page) to fit, keeping its
// proportions, and centres the paragraphs that hold a picture.
void FitPictures(QTextDocument& doc, const std::map<QString, QImage>& pictures, QSizeF body) {
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    bool hasPicture = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || !fragment.charFormat().isImageFormat()) continue;
      QTextImageFormat format = fragment.charFormat().toImageFormat();
      const auto found = pictures.find(format.name());
      if (found == pictures.end()) continue;
      hasPicture = true;
      const QSize size = found->second.size();
      // Scale is capped at 1, so small pictures are never enlarged; e.g. 1200 x 600 in a 700 x
      // 1000 body gives min(1, 0.583, 1.25) = 0.583, drawn 700 x 350.
      const double scale =
          std::min({1.0, body.width() / size.width(), body.height() * 0.75 / size.height()});
      format.setWidth(size.width() * scale);
      format.setHeight(size.height() * scale);
      QTextCursor cursor(&doc);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
    }
    if (QTextTable* table = QTextCursor(block).currentTable()) {
      QTextTableFormat format = table->format();
      // Only tables with less padding are changed, so a larger padding set elsewhere is kept.
      if (format.cellPadding() < 3) {
        format.setCellPadding(3);
        format.setCellSpacing(0);
        format.setBorderCollapse(true);
        table->setFormat(format);
      }
    }
    if (hasPicture) {
      QTextCursor cursor(block);
      QTextBlockFormat format = block.blockFormat();
      format.setAlignment(Qt::AlignHCenter);
      cursor.setBlockFormat(format);
    }
  }
}

std::unique_ptr<QTextDocument> Layout(const QString& markdown,
                                      const std::map<QString, QImage>& pictures,
                                      QPaintDevice& device, QSizeF body) {
  auto doc = std::make_unique<QTextDocument>();
  // Measuring text with the PDF writer makes line breaks and page counts match what is printed.
  doc->documentLayout()->setPaintDevice(&device);
  doc->setDefaultFont(QFont(kFontFamily, 10));
  doc->setDocumentMargin(0);
  doc->setMarkdown(markdown);
  // After the text: setting it clears the document's resources.
  for (const auto& [name, image] : pictures)
    doc->addResource(QTextDocument::ImageResource, QUrl(name), image);
  FitPictures(*doc, pictures, body);
  // The page size is set to the body so pageCount and drawContents split the text at the body
  // height.
  doc->setPageSize(body);
  return doc;
}

// The contents page: each section after the first with the page it starts on.
QString ContentsMarkdown(const std::vector<Section>& sections, const std::vector<int>& startPages) {
  QString md = QStringLiteral("# Contents\n\n| Section | Page |\n|:--|--:|\n");
  // Starts at 1 because the first section comes before the contents page; startPages is indexed
  // like sections.
  for (std::size_t i = 1; i < sections.size(); ++i)
    md += QStringLiteral("| %1 | %2 |\n").arg(sections[i].title).arg(startPages[i]);
  return md;
}

}  // namespace

std::vector<Section> ReadSections(const std::filesystem::path& folder, std::string& error) {
  std::vector<Section> sections;
  std::error_code ec;
  // Only regular .md files count; a listing error stops the loop and is reported below.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".md")
      sections.push_back({entry.path(), {}, {}});
  if (ec) {
    error = "cannot list " + folder.string() + ": " + ec.message();
    return {};
  }
  // Sorted by full path, so file names decide the order of the sections in the manual.
  std::sort(sections.begin(), sections.end(),
            [](const Section& a, const Section& b) { return a.file < b.file; });
  for (Section& s : sections) {
    QFile file(QString::fromStdString(s.file.string()));
    if (!file.open(QIODevice::ReadOnly)) {
      error = "cannot read " + s.file.string();
      return {};
    }
    s.markdown = QString::fromUtf8(file.readAll());
    s.title = QString::fromStdString(s.file.stem().string());
    // The first line starting with "# " gives the title; without one the file name without
    // extension stays.
    for (const QString& line : s.markdown.split(QLatin1Char('\n')))
      if (line.startsWith(QLatin1String("# "))) {
        s.title = line.mid(2).trimmed();
        break;
      }
  }
  // An empty folder returns an empty list with the error text set.
  if (sections.empty()) error = "no Markdown files in " + folder.string();
  return sections;
}

std::vector<QString> MissingPictures(const std::vector<Section>& sections,
                                     const std::map<QString, QImage>& pictures) {
  std::vector<QString> missing;
  for (const Section& s : sections) {
    auto it = ImageReference().globalMatch(s.markdown);
    while (it.hasNext()) {
      const QString name = it.next().captured(1);
      // Each missing name is listed once, in the order it is first met.
      if (!pictures.contains(name) &&
          std::find(missing.begin(), missing.end(), name) == missing.end())
        missing.push_back(name);
    }
  }
  return missing;
}

bool WriteManual(const std::vector<Section>& sections, const std::map<QString, QImage>& pictures,
                 const std::filesystem::path& pdf, std::string& error) {
  // The PDF is written beside the target and renamed only after the writer's scope has ended, so
  // the target path is replaced only once the writer has finished the file.
  const std::filesystem::path temporary = pdf.string() + ".tmp";
  {
    QPdfWriter writer(QString::fromStdString(temporary.string()));
    writer.setResolution(96);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 16, 20, 14), QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("VNA-ORV User Manual"));
    writer.setCreator(QStringLiteral("VNA-ORV"));
    // The body is the printable area minus the footer strip; all sections and the contents are
    // laid out to it.
    const QSizeF body(writer.width(), writer.height() - kFooterPx);

    std::vector<std::unique_ptr<QTextDocument>> docs;
    for (const Section& s : sections)
      docs.push_back(Layout(s.markdown, pictures, writer, body));

    // Where each section starts, with the contents page(s) after the first section; the
    // contents' own length is known once it is laid out, so it is laid out twice.
    std::vector<int> start(sections.size());
    std::unique_ptr<QTextDocument> contents;
    int contentsPages = 1;
    // Example: sections of 2, 3 and 4 pages with one contents page start at 1, 4 and 7; if the
    // contents then lays out to 2 pages, the second pass gives 1, 5 and 8.
    for (int pass = 0; pass < 2; ++pass) {
      int page = 1;
      for (std::size_t i = 0; i < docs.size(); ++i) {
        start[i] = page;
        page += docs[i]->pageCount() + (i == 0 ? contentsPages : 0);
      }
      contents = Layout(ContentsMarkdown(sections, start), pictures, writer, body);
      contentsPages = contents->pageCount();
    }

    QPainter painter;
    if (!painter.begin(&writer)) {
      error = "cannot write " + temporary.string();
      return false;
    }
    int pageNumber = 0;
    auto print = [&](QTextDocument& doc, const QString& title) {
      for (int p = 0; p < doc.pageCount(); ++p) {
        // The writer opens with a page, so a new page is added before every page but the very
        // first.
        if (pageNumber++ > 0) writer.newPage();
        painter.save();
        // Shifts page p of the document up to the top of the sheet; the clip below is in document
        // coordinates.
        painter.translate(0, -p * body.height());
        // A picture that starts the next page may lie a fraction of a pixel into this one;
        // the clip keeps that sliver off.
        const QRectF page(0, p * body.height(), body.width(), body.height() - 2);
        painter.setClipRect(page);
        doc.drawContents(&painter, page);
        painter.restore();
        painter.save();
        // The rule and footer sit 0.6 footer heights above the bottom, inside the strip the body
        // leaves free.
        const double y = writer.height() - kFooterPx * 0.6;
        painter.setPen(QPen(Qt::gray, 0.5));
        painter.drawLine(QPointF(0, y), QPointF(body.width(), y));
        painter.setPen(Qt::black);
        painter.setFont(QFont(kFontFamily, 8));
        const QRectF foot(0, y + 3, body.width(), kFooterPx * 0.6);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignTop, title);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("Page %1").arg(pageNumber));
        painter.restore();
      }
    };
    for (std::size_t i = 0; i < docs.size(); ++i) {
      const QString manual = QStringLiteral("VNA-ORV User Manual");
      // Footers name only the manual on the first section and the contents, and add the section
      // title on the rest.
      print(*docs[i], i == 0 ? manual : manual + QStringLiteral(" \u2014 ") + sections[i].title);
      if (i == 0) print(*contents, manual);
    }
    painter.end();
  }
  std::error_code ec;
  std::filesystem::rename(temporary, pdf, ec);
  if (ec) {
    error = "cannot move " + temporary.string() + " to " + pdf.string() + ": " + ec.message();
    // On a failed rename the temporary file is removed as well.
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace orv::manual
