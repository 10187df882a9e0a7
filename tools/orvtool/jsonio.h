#pragma once
// The program's records as JSON: keys are the records' field names, 8-bit texts appear as UTF-8.

#include <nlohmann/json.hpp>
#include <string>

#include "lists/graphset.h"
#include "lists/paramlist.h"
#include "measure/recordedheader.h"

namespace orv::tool {

using Json = nlohmann::ordered_json;

Json GraphSetToJson(const TSetClass& set);
Json ParamListToJson(const ParamList& list);
Json RecordedHeaderToJson(const RecordedHeader& header);

// Fill a record from JSON; false with a one-line reason in `error` when a field is missing,
// of the wrong type or out of its range.
bool GraphSetFromJson(const Json& j, TSetClass& set, std::string& error);
bool ParamListFromJson(const Json& j, ParamList& list, std::string& error);

}  // namespace orv::tool
