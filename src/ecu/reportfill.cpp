#include "ecu/reportfill.h"

// Filling the report template's XML: the engine number put into its form field, the protection
// kept, and the package turned into a document.

#include <cstdint>

#include "base/cp1252.h"

namespace orv {

namespace {

constexpr std::string_view kContentTypes = "[Content_Types].xml";
constexpr std::string_view kDocumentPart = "word/document.xml";
constexpr std::string_view kSettingsPart = "word/settings.xml";

constexpr std::string_view kTemplateType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
constexpr std::string_view kDocumentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";

constexpr std::string_view kFormsProtection =
    R"(<w:documentProtection w:edit="forms" w:enforcement="1"/>)";

constexpr std::size_t npos = std::string::npos;

// The byte Windows-1252 turns into a control character (or none at all).
bool IsControlByte(std::uint8_t b) {
  return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Where the element that starts with `open` (e.g. "<w:r") begins at or after `from`, the
// name ending there (so "<w:r" does not match "<w:rPr").
std::size_t FindTag(const std::string& xml, std::string_view open, std::size_t from) {
  for (std::size_t at = xml.find(open, from); at != npos; at = xml.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    if (after < xml.size() && (xml[after] == '>' || xml[after] == ' ' || xml[after] == '/' ||
                               xml[after] == '\t' || xml[after] == '\r' || xml[after] == '\n'))
      return at;
  }
  return npos;
}

// The same, searching backwards from `before`.
std::size_t RFindTag(const std::string& xml, std::string_view open, std::size_t before) {
  std::size_t at = before;
  while (at != npos && at > 0) {
    at = xml.rfind(open, at - 1);
    if (at == npos) return npos;
    const std::size_t after = at + open.size();
    if (after < xml.size() && (xml[after] == '>' || xml[after] == ' ' || xml[after] == '/'))
      return at;
  }
  return npos;
}

// The field character of this type (begin, separate, end) at or after `from`.
std::size_t FindFieldChar(const std::string& xml, std::string_view type, std::size_t from) {
  for (const char quote : {'"', '\''}) {
    const std::string attr = std::string("w:fldCharType=") + quote + std::string(type) + quote;
    const std::size_t at = xml.find(attr, from);
    if (at != npos) return at;
  }
  return npos;
}

// The form field's name element: <w:name w:val="name"/> inside its w:ffData.
std::size_t FindFieldName(const std::string& xml, std::string_view name) {
  for (const char quote : {'"', '\''}) {
    const std::string element =
        "<w:name w:val=" + std::string(1, quote) + std::string(name) + std::string(1, quote);
    std::size_t at = xml.find(element);
    // The attribute must end with the name: "EngineNumber2" is another field.
    while (at != npos) {
      const std::size_t end = at + element.size();
      const std::size_t close = xml.find('>', end);
      if (close != npos && xml.find_first_not_of(" /", end) == close) return at;
      at = xml.find(element, at + 1);
    }
  }
  return npos;
}

// Every bookmark start or end element in [from, to): kept when the field's result is replaced,
// so that no bookmark loses one of its ends.
std::string BookmarksIn(const std::string& xml, std::size_t from, std::size_t to) {
  std::string kept;
  for (std::string_view tag : {"<w:bookmarkStart", "<w:bookmarkEnd"}) {
    for (std::size_t at = FindTag(xml, tag, from); at != npos && at < to;
         at = FindTag(xml, tag, at + 1)) {
      const std::size_t close = xml.find("/>", at);
      if (close == npos || close >= to) break;
      kept += xml.substr(at, close + 2 - at);
    }
  }
  return kept;
}

}  // namespace

std::string ReportFieldText(std::string_view ecuText) {
  std::string kept;
  for (const char c : ecuText)
    if (!IsControlByte(static_cast<std::uint8_t>(c))) kept += c;
  return Cp1252ToUtf8(kept);
}

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool SetFormFieldResult(std::string& xml, std::string_view name, std::string_view textUtf8) {
  const std::size_t nameAt = FindFieldName(xml, name);
  if (nameAt == npos) return false;
  // The name must sit in the field data of a text field, before the field's separator.
  const std::size_t dataEnd = xml.find("</w:ffData>", nameAt);
  const std::size_t separate = FindFieldChar(xml, "separate", nameAt);
  const std::size_t end = FindFieldChar(xml, "end", nameAt);
  if (dataEnd == npos || separate == npos || end == npos || !(dataEnd < separate) ||
      !(separate < end))
    return false;
  const std::size_t textInput = FindTag(xml, "<w:textInput", nameAt);
  if (textInput == npos || textInput > dataEnd) return false;
  // A field without a result of its own would borrow the next field's.
  const std::size_t nextField = FindFieldChar(xml, "begin", dataEnd);
  if (nextField != npos && nextField < separate) return false;
  // A field nested in the result would end at a different "end".
  const std::size_t nested = FindFieldChar(xml, "begin", separate);
  if (nested != npos && nested < end) return false;

  // The result is every run between the separator's run and the end's run.
  const std::size_t resultFrom = xml.find("</w:r>", separate);
  const std::size_t endRun = RFindTag(xml, "<w:r", end);
  if (resultFrom == npos || endRun == npos || resultFrom > endRun) return false;
  const std::size_t from = resultFrom + 6;

  // The result keeps the look of its first run.
  std::string runProperties;
  const std::size_t firstRun = FindTag(xml, "<w:r", from);
  if (firstRun != npos && firstRun < endRun) {
    const std::size_t props = FindTag(xml, "<w:rPr", firstRun);
    const std::size_t propsEnd = xml.find("</w:rPr>", firstRun);
    const std::size_t runEnd = xml.find("</w:r>", firstRun);
    if (props != npos && propsEnd != npos && propsEnd < runEnd)
      runProperties = xml.substr(props, propsEnd + 8 - props);
  }
  const std::string result = "<w:r>" + runProperties + R"(<w:t xml:space="preserve">)" +
                             XmlEscape(textUtf8) + "</w:t></w:r>" + BookmarksIn(xml, from, endRun);
  xml.replace(from, endRun - from, result);
  return true;
}

bool ProtectForForms(std::string& xml) {
  const std::size_t at = FindTag(xml, "<w:documentProtection", 0);
  if (at == npos) return false;
  // Its attributes carry the password's hash, if any; the new protection has none.
  std::size_t close = xml.find('>', at);
  if (close == npos) return false;
  std::size_t stop = close + 1;
  if (xml[close - 1] != '/') {
    const std::size_t endTag = xml.find("</w:documentProtection>", close);
    if (endTag == npos) return false;
    stop = endTag + 23;
  }
  xml.replace(at, stop - at, kFormsProtection);
  return true;
}

bool MarkAsDocument(std::string& xml) {
  const std::size_t at = xml.find(kTemplateType);
  if (at == npos) return xml.find(kDocumentType) != npos;
  xml.replace(at, kTemplateType.size(), kDocumentType);
  return true;
}

bool LooksLikeReportPackage(std::vector<ZipEntry>& entries) {
  return FindEntry(entries, kContentTypes) != nullptr &&
         FindEntry(entries, kDocumentPart) != nullptr;
}

bool FillReport(std::vector<ZipEntry>& entries, std::string_view textUtf8) {
  ZipEntry* types = FindEntry(entries, kContentTypes);
  ZipEntry* document = FindEntry(entries, kDocumentPart);
  ZipEntry* settings = FindEntry(entries, kSettingsPart);
  return types != nullptr && document != nullptr && settings != nullptr &&
         SetFormFieldResult(document->data, kEngineNumberField, textUtf8) &&
         ProtectForForms(settings->data) && MarkAsDocument(types->data);
}

}  // namespace orv
