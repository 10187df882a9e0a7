/*
 * Reads saved reports back for the tests: the sorted file names in the report folder, one part of
 * a zipped package, and the displayed text of a named form field. FormFieldResult finds the field
 * by its name element and takes the XML between the next separate and end field characters. It
 * then joins the text of every w:t run there, with entities resolved by Unescape.
 */
#include "report_fixture.h"

#include <algorithm>
#include <regex>

namespace orv::test {

std::vector<std::string> ReportSession::Reports() const {
  std::vector<std::string> names;
  // A session that never saved a report has no Reports folder; the result is then empty rather
  // than an error.
  if (!std::filesystem::is_directory(ReportsDir())) return names;
  for (const auto& e : std::filesystem::directory_iterator(ReportsDir()))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

std::string Unescape(std::string text) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  // Numeric references, as the template writes its placeholders.
  static const std::regex kNumeric("&#([0-9]+);");
  std::smatch m;
  // Numeric references become UTF-8 of up to three bytes. For example, &#233; gives 0xC0 | 3 =
  // 0xC3 and 0x80 | 0x29 = 0xA9.
  while (std::regex_search(text, m, kNumeric)) {
    const unsigned long cp = std::stoul(m[1].str());
    std::string utf8;
    if (cp < 0x80) {
      utf8 += static_cast<char>(cp);
    } else if (cp < 0x800) {
      utf8 += static_cast<char>(0xC0 | (cp >> 6));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (cp >> 12));
      utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (cp & 0x3F));
    }
    text.replace(static_cast<std::size_t>(m.position(0)), static_cast<std::size_t>(m.length(0)),
                 utf8);
  }
  // &amp; is listed last, so "&amp;lt;" turns into the text "&lt;" and not into "<".
  for (const auto& [entity, ch] : kEntities) {
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + 1))
      text.replace(at, std::char_traits<char>::length(entity), ch);
  }
  return text;
}

}  // namespace

std::optional<std::string> FormFieldResult(const std::string& xml, const std::string& name) {
  const std::size_t at = xml.find("<w:name w:val=\"" + name + "\"/>");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t separate = xml.find("w:fldCharType=\"separate\"", at);
  const std::size_t end = xml.find("w:fldCharType=\"end\"", separate);
  if (separate == std::string::npos || end == std::string::npos) return std::nullopt;
  const std::string result = xml.substr(separate, end - separate);
  static const std::regex kText(R"(<w:t(?: [^>]*)?>([^<]*)</w:t>)");
  std::string text;
  for (auto it = std::sregex_iterator(result.begin(), result.end(), kText);
       it != std::sregex_iterator(); ++it)
    text += Unescape((*it)[1].str());
  return text;
}

// An unreadable package and a missing part both give an empty string.
std::string PackagePart(const std::filesystem::path& package, const std::string& part) {
  std::optional<std::vector<ZipEntry>> entries = ReadZipFile(package);
  if (!entries) return {};
  const ZipEntry* e = FindEntry(*entries, part);
  return e != nullptr ? e->data : std::string();
}

}  // namespace orv::test
