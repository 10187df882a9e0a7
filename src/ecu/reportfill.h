#pragma once
// Filling the report template: the engine number goes into the text form field of that name,
// the document stays protected for filling in forms (without a password), and the package
// becomes a document instead of a template. The edits work on the package's XML as text; the
// template is the program's own, and anything that does not look as expected is refused
// rather than guessed at.

#include <string>
#include <string_view>
#include <vector>

#include "ecu/reportzip.h"

namespace orv {

inline constexpr std::string_view kEngineNumberField = "EngineNumber";

// The identification text as the report shows it, in UTF-8: the ECU's bytes are
// Windows-1252; control characters (and the bytes Windows-1252 leaves undefined) are dropped.
std::string ReportFieldText(std::string_view ecuText);

// `text` with &, <, >, " and ' written as XML entities.
std::string XmlEscape(std::string_view text);

// Sets the result of the text form field `name` in a document's XML to `textUtf8` (escaped
// here). False when there is no such text field or its result cannot be found.
bool SetFormFieldResult(std::string& documentXml, std::string_view name, std::string_view textUtf8);

// Protects the document for filling in forms, without a password. False when the settings
// hold no document protection: the template must come protected.
bool ProtectForForms(std::string& settingsXml);

// Gives the main part the content type of a document. False when it has neither a
// template's nor a document's.
bool MarkAsDocument(std::string& contentTypesXml);

// True when the package has the parts a filled report is made of.
bool LooksLikeReportPackage(std::vector<ZipEntry>& entries);

// All three edits on a template package. False when one of them failed.
bool FillReport(std::vector<ZipEntry>& entries, std::string_view textUtf8);

}  // namespace orv
