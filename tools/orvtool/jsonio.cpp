/*
 * Converts graph sets, parameter lists and recorded headers to JSON, and reads graph sets and
 * parameter lists back. The program's types hold Cp1252 texts, which are converted to and from
 * UTF-8 at each JSON boundary. The readers check every field through Get and Array and fill a
 * local copy. The caller's object is assigned only when all checks pass, so a failed read leaves
 * it untouched and `error` holds the first problem found.
 */
#include "orvtool/jsonio.h"

// Graph sets and parameter lists turned into JSON and back.

#include <cmath>
#include <limits>

#include "base/cp1252.h"

namespace orv::tool {

namespace {

// Utf8 is used when writing JSON and Ansi when reading it.
std::string Utf8(const std::string& ansi) {
  return Cp1252ToUtf8(ansi);
}
std::string Ansi(const std::string& utf8) {
  return Utf8ToCp1252(utf8);
}

// Reads field `key` of `j` into `out`, checking kind and range.
template <typename T>
bool Get(const Json& j, const char* key, T& out, std::string& error) {
  // `out` is written only when the field exists, has the right kind and, for whole numbers, fits
  // T.
  const auto it = j.find(key);
  if (it == j.end()) {
    error = std::string("missing field ") + key;
    return false;
  }
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) {
      error = std::string(key) + " must be a text";
      return false;
    }
    // Texts are converted here but not measured; the callers check lengths once all fields are
    // read.
    out = Ansi(it->template get<std::string>());
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) {
      error = std::string(key) + " must be true or false";
      return false;
    }
    out = it->template get<bool>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!it->is_number()) {
      error = std::string(key) + " must be a number";
      return false;
    }
    // Any JSON number, whole or not, is read as a double and cast, so 3 and 3.0 both fill a
    // floating field.
    out = static_cast<T>(it->template get<double>());
  } else {
    // Every T other than text, bool and floating types must be a whole JSON number.
    if (!it->is_number_integer()) {
      error = std::string(key) + " must be a whole number";
      return false;
    }
    const auto v = it->template get<std::int64_t>();
    // The range is checked against T itself, so 300 for a uint8_t field is refused rather than
    // wrapped to 44.
    if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
      error = std::string(key) + " is out of range";
      return false;
    }
    out = static_cast<T>(v);
  }
  return true;
}

bool Array(const Json& j, const char* key, std::size_t size, std::string& error) {
  const auto it = j.find(key);
  // A size of 0 accepts any length; a nonzero size demands exactly that many entries and names the
  // count in the message.
  if (it == j.end() || !it->is_array() || (size != 0 && it->size() != size)) {
    error = std::string(key) + " must be a list" +
            (size ? " of " + std::to_string(size) + " entries" : std::string());
    return false;
  }
  return true;
}

}  // namespace

// Declared ahead because ParamListToJson, defined before it, calls it.
Json ParameterToJson(const TDataClass& p);

Json GraphSetToJson(const TSetClass& set) {
  Json slots = Json::array();
  for (int i = 0; i < kGraphSlots; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Scale goes out as its stored integer divided by 100, so a stored 250 becomes 2.5;
    // GraphSetFromJson reverses this.
    slots.push_back({{"Select", set.Select[k]},
                     {"Axis", set.Axis[k]},
                     {"Scale", ScaleToStored(set.Scale[k]) / 100.0},
                     {"Displ", set.Displ[k]},
                     {"Color", set.Color[k]},
                     {"LineStyle", set.LineStyle[k]}});
  }
  return {{"Title", Utf8(set.Title)}, {"OneForAll", set.OneForAll}, {"Channels", slots}};
}

bool GraphSetFromJson(const Json& j, TSetClass& set, std::string& error) {
  TSetClass s;
  // Fields land in the local s, and `set` is assigned only at the end.
  if (!Get(j, "Title", s.Title, error) || !Get(j, "OneForAll", s.OneForAll, error) ||
      !Array(j, "Channels", kGraphSlots, error))
    return false;
  for (int i = 0; i < kGraphSlots; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const Json& c = j["Channels"][k];
    double scale = 0;
    if (!Get(c, "Select", s.Select[k], error) || !Get(c, "Axis", s.Axis[k], error) ||
        !Get(c, "Scale", scale, error) || !Get(c, "Displ", s.Displ[k], error) ||
        !Get(c, "Color", s.Color[k], error) || !Get(c, "LineStyle", s.LineStyle[k], error))
      return false;
    // Rounds to the nearest stored hundredth: 2.5 gives 250, and 2.499 gives 249.9, which rounds
    // to 250.
    s.Scale[k] = ScaleFromStored(static_cast<std::uint32_t>(std::llround(scale * 100.0)));
  }
  // Measured after conversion to Cp1252, so an accented letter counts as one byte, not its two
  // UTF-8 bytes.
  if (s.Title.size() > kMaxGraphTitle) {
    error = "Title is longer than 255 characters";
    return false;
  }
  set = s;
  return true;
}

Json ParamListToJson(const ParamList& list) {
  Json params = Json::array();
  for (const TDataClass& p : list.params)
    params.push_back(ParameterToJson(p));
  Json errors = Json::array();
  for (const TErrClass& e : list.errors)
    errors.push_back({{"Text", Utf8(e.Text)}, {"Reason", Utf8(e.Reason)}, {"Code", e.Code}});
  // Each slot is the matching graph-set channel with SlotParam added. The graph set's Title is not
  // written, and reading restores it as empty.
  Json slots = Json::array();
  const Json graph = GraphSetToJson(list.graphSet);
  for (std::size_t i = 0; i < kListSlots; ++i) {
    Json slot = graph["Channels"][i];
    slot["SlotParam"] = list.SlotParam[i];
    slots.push_back(slot);
  }
  Json limits = Json::array();
  for (const std::string& t : list.LimitTexts)
    limits.push_back(Utf8(t));
  return {{"Key", list.key},
          {"BlockVersion", list.blockVersion},
          {"ListFormat", list.ListFormat},
          {"Parameters", params},
          {"Errors", errors},
          {"Slots", slots},
          {"OneForAll", list.graphSet.OneForAll},
          {"LimitAddress", list.LimitAddress},
          {"LimitCount", list.LimitCount},
          {"LimitTexts", limits}};
}

Json ParameterToJson(const TDataClass& p) {
  return {{"Name", Utf8(p.Name)},
          {"Address", p.Address},
          {"Label", Utf8(p.Label)},
          {"Kind", p.Kind},
          {"Signed", p.Signed},
          {"Shift", p.Shift},
          {"MetricUnit", Utf8(p.MetricUnit)},
          {"AmericanUnit", Utf8(p.AmericanUnit)},
          {"Factor", p.Factor},
          {"Offset", p.Offset}};
}

Json RecordedHeaderToJson(const RecordedHeader& h) {
  Json channels = Json::array();
  // Stops at both ChannelCount and kRecordedChannels. A zero or negative count gives an empty
  // list, and a count that is too large gives no more than the array holds.
  for (int i = 0; i < h.ChannelCount && i < kRecordedChannels; ++i)
    channels.push_back(ParameterToJson(h.Channels[static_cast<std::size_t>(i)]));
  Json errors = Json::array();
  for (const std::string& code : h.ErrorCodes)
    errors.push_back(Utf8(code));
  return {{"FileName", h.FileName.string()},
          {"FormatVersion", h.FormatVersion},
          {"SampleCount", h.SampleCount},
          {"Duration", h.Duration},
          {"Interval", h.Interval},
          {"ChannelCount", h.ChannelCount},
          {"IdentWords", h.IdentWords},
          {"ZeroPos", h.ZeroPos},
          {"HoursWords", h.HoursWords},
          {"HoursRest", h.HoursRest},
          {"Vin", Utf8(h.Vin)},
          {"ErrorCodes", errors},
          {"EngineMode", h.EngineMode},
          {"LoadProfile", h.LoadProfile},
          {"Channels", channels},
          {"Date", {{"Day", h.RecordDay}, {"Month", h.RecordMonth}, {"Year", h.RecordYear}}},
          {"GraphSet", GraphSetToJson(h.GraphSet)},
          {"MarginLeftMm", h.MarginLeftMm},
          {"MarginTopMm", h.MarginTopMm},
          {"FileKey", h.FileKey},
          {"FirstSampleOffset", h.FirstSampleOffset}};
}

bool ParamListFromJson(const Json& j, ParamList& list, std::string& error) {
  ParamList l;
  // Without this check, a non-object would be reported as a missing Key field.
  if (!j.is_object()) {
    error = "a list must be a JSON object";
    return false;
  }
  // The chain stops at the first failure, so `error` names only that field. Parameters may have
  // any length; Errors, Slots and LimitTexts must have fixed lengths.
  if (!Get(j, "Key", l.key, error) || !Get(j, "BlockVersion", l.blockVersion, error) ||
      !Get(j, "ListFormat", l.ListFormat, error) || !Array(j, "Parameters", 0, error) ||
      !Array(j, "Errors", kListErrorCount, error) || !Array(j, "Slots", kListSlots, error) ||
      !Get(j, "OneForAll", l.graphSet.OneForAll, error) ||
      !Get(j, "LimitAddress", l.LimitAddress, error) ||
      !Get(j, "LimitCount", l.LimitCount, error) || !Array(j, "LimitTexts", kMaxLimitTexts, error))
    return false;
  for (const Json& p : j["Parameters"]) {
    TDataClass d;
    if (!Get(p, "Name", d.Name, error) || !Get(p, "Address", d.Address, error) ||
        !Get(p, "Label", d.Label, error) || !Get(p, "Kind", d.Kind, error) ||
        !Get(p, "Signed", d.Signed, error) || !Get(p, "Shift", d.Shift, error) ||
        !Get(p, "MetricUnit", d.MetricUnit, error) ||
        !Get(p, "AmericanUnit", d.AmericanUnit, error) || !Get(p, "Factor", d.Factor, error) ||
        !Get(p, "Offset", d.Offset, error))
      return false;
    l.params.push_back(std::move(d));
  }
  for (std::size_t i = 0; i < kListErrorCount; ++i) {
    const Json& e = j["Errors"][i];
    TErrClass& t = l.errors[i];
    if (!Get(e, "Text", t.Text, error) || !Get(e, "Reason", t.Reason, error) ||
        !Get(e, "Code", t.Code, error))
      return false;
  }
  // Reuses GraphSetFromJson by wrapping the slots with an empty Title and the OneForAll already
  // read. Each slot must therefore carry every channel field; its SlotParam is ignored there and
  // read below.
  Json graph = {{"Title", ""}, {"OneForAll", l.graphSet.OneForAll}, {"Channels", j["Slots"]}};
  if (!GraphSetFromJson(graph, l.graphSet, error)) return false;
  for (std::size_t i = 0; i < kListSlots; ++i) {
    if (!Get(j["Slots"][i], "SlotParam", l.SlotParam[i], error)) return false;
    // Each SlotParam must index a parameter read above. With 3 parameters, 0..2 pass and 3 fails;
    // with none, every slot fails.
    if (l.SlotParam[i] < 0 || static_cast<std::size_t>(l.SlotParam[i]) >= l.params.size()) {
      error = "SlotParam " + std::to_string(l.SlotParam[i]) + " names no parameter";
      return false;
    }
  }
  // LimitCount is only range-checked; all kMaxLimitTexts entries are read and checked whatever the
  // count.
  if (l.LimitCount < 0 || l.LimitCount > static_cast<std::int32_t>(kMaxLimitTexts)) {
    error = "LimitCount must lie in 0..16";
    return false;
  }
  for (std::size_t i = 0; i < kMaxLimitTexts; ++i) {
    const Json& t = j["LimitTexts"][i];
    // List entries have no keys, so Get cannot check them and their kind is checked here.
    if (!t.is_string()) {
      error = "LimitTexts must hold texts";
      return false;
    }
    l.LimitTexts[i] = Ansi(t.get<std::string>());
    if (l.LimitTexts[i].size() > kMaxLimitText) {
      error = "a limitation text is longer than 29 characters";
      return false;
    }
  }
  for (const TDataClass& p : l.params) {
    if (p.Name.size() > kMaxListText || p.Label.size() > kMaxListText ||
        p.MetricUnit.size() > kMaxListText || p.AmericanUnit.size() > kMaxListText) {
      error = "a parameter text is longer than 255 characters";
      return false;
    }
  }
  // loaded is set, and `list` replaced, only once every check has passed.
  l.loaded = true;
  list = std::move(l);
  return true;
}

}  // namespace orv::tool
