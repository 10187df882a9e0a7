/*
 * Version decides which fields Build emits. Below 12 it writes a 16-bit interval index, and from
 * 12 a 32-bit duration in milliseconds. From 13 it adds the zero position, five hours words and
 * the VIN, and from 14 the engine mode and load profile. Channel records gain the American unit,
 * factor and offset from 11. Strings and channel integers go through SendStr and WriteScrambledInt
 * with the file key. Tests set the public fields first and then call Build, which only reads them.
 */
#pragma once
// Builds small data log files of every version field by field, as older program versions
// wrote them, and remembers where each field ends so that tests can cut a file there.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/lebytes.h"
#include "lists/graphset.h"
#include "lists/paramlist.h"
#include "measure/datalogfile.h"

namespace orv::test {

struct DatFixture {
  // Picks both the magic text and the fields Build writes. A version with no magic entry gets a
  // filler magic.
  int version = 14;  // 10..14
  // Written as is and never checked against samples, so a test can promise more or fewer samples
  // than the file holds.
  std::int32_t sampleCount = 2;
  // Handed to every string and scrambled integer, so the reader must undo them with this same key.
  std::uint16_t key = 0x5AC3;
  std::uint32_t durationMs = 100;   // 1.2+
  std::uint16_t intervalIndex = 3;  // 1.0, 1.1
  std::array<std::int32_t, 4> ident = {520, 3, 1, 31407};
  std::uint8_t zeroPos = 7;
  std::array<std::uint16_t, 5> hours = {4660, 1650, 1720, 905, 1600};
  std::string vin = "XTC74051RN0123456";
  std::vector<std::string> errors = {"1203", "77"};
  std::uint8_t engineMode = 1;
  // The constructor fills this with i * 7 + 1. Because 7 is odd, all 100 bytes differ, so a
  // shifted or misread profile shows up.
  std::array<std::uint8_t, 100> profile{};
  std::vector<TDataClass> channels;
  std::uint8_t day = 5;
  std::uint8_t month = 3;
  std::uint16_t year = 2010;
  TSetClass graphSet;
  std::int32_t marginLeft = 12;
  std::int32_t marginTop = 34;
  std::vector<std::uint16_t> samples;  // sampleCount x channels.size() words

  DatFixture() {
    TDataClass speed;
    speed.Name = "Engine speed";
    speed.Label = "n";
    speed.Kind = 2;
    speed.Shift = 2;
    speed.MetricUnit = "rpm";
    speed.AmericanUnit = "rpm";
    speed.Factor = 1000;
    TDataClass temp;
    temp.Name = "Coolant";
    temp.Label = "tK";
    temp.Kind = 2;
    temp.Signed = true;
    temp.Shift = 0;
    temp.MetricUnit =
        "\xB0"
        "C";
    temp.AmericanUnit = "F";
    temp.Factor = 1800;
    temp.Offset = 32;
    // Build writes channels.size() as the channel count, so resizing this vector alone changes it.
    channels = {speed, temp};
    // Sample 0 is {3200, 0xFFFF} and sample 1 is {3204, 90}. The reading test looks for 90 in the
    // second word of sample 1.
    samples = {3200, 0xFFFF, 3204, 90};
    graphSet.Select[0] = 1;
    graphSet.Scale[0] = 1.5f;
    graphSet.Color[1] = 0x0000FF;
    graphSet.Title = "Run";
    for (std::size_t i = 0; i < profile.size(); ++i)
      profile[i] = static_cast<std::uint8_t>(i * 7 + 1);
  }

  std::string Magic() const {
    for (const auto& m : kDataLogMagics)
      if (m.version == version) return std::string(m.text);
    // Twenty filler bytes, the length of a real magic. A version with no entry, such as 15,
    // therefore reaches the reader as a wrong magic rather than as a short file.
    return std::string(20, 'x');
  }

  // The file; `ends` receives the offset after every field.
  std::vector<std::uint8_t> Build(std::vector<std::size_t>* ends = nullptr) const {
    LeWriter w;
    // Records w.Size() after the field just written. With a null ends nothing is kept. For version
    // 14 the first fifteen entries are 20, 24, 26, 30, 32, then 36 to 48 for the ident words, 49,
    // and 51 to 59 for the hours.
    auto mark = [&] {
      if (ends) ends->push_back(w.Size());
    };
    w.Bytes(Magic());
    mark();
    w.I32(sampleCount);
    mark();
    w.U16(key);
    mark();
    // Versions 12 and up store the duration in milliseconds, while 10 and 11 store an index into a
    // rate table instead.
    if (version >= 12)
      w.U32(durationMs);
    else
      w.U16(intervalIndex);
    mark();
    w.U16(static_cast<std::uint16_t>(channels.size()));
    mark();
    for (auto v : ident) {
      w.I32(v);
      mark();
    }
    if (version >= 13) {
      w.U8(zeroPos);
      mark();
      for (auto v : hours) {
        w.U16(v);
        mark();
      }
      SendStr(w, vin, key);
      mark();
    }
    w.I32(static_cast<std::int32_t>(errors.size()));
    mark();
    for (const auto& e : errors) {
      SendStr(w, e, key);
      mark();
    }
    if (version >= 14) {
      w.U8(engineMode);
      mark();
      w.Bytes(profile);
      mark();
    }
    for (const auto& c : channels) {
      SendStr(w, c.Name, key);
      mark();
      SendStr(w, c.Label, key);
      mark();
      WriteScrambledInt(w, static_cast<std::uint32_t>(c.Kind), key);
      mark();
      WriteScrambledInt(w, c.Signed ? 1 : 0, key);
      mark();
      WriteScrambledInt(w, static_cast<std::uint32_t>(c.Shift), key);
      mark();
      SendStr(w, c.MetricUnit, key);
      mark();
      // Version 10 records stop after the metric unit, so the reader leaves the American unit,
      // factor and offset at their defaults.
      if (version >= 11) {
        SendStr(w, c.AmericanUnit, key);
        mark();
        WriteScrambledInt(w, c.Factor, key);
        mark();
        WriteScrambledInt(w, c.Offset, key);
        mark();
      }
    }
    w.U8(day);
    mark();
    w.U8(month);
    mark();
    w.U16(year);
    mark();
    TSetClass set = graphSet;
    WriteGraphSetBlock(w, set);
    mark();
    w.I32(marginLeft);
    mark();
    w.I32(marginTop);
    mark();
    // Words go out sample by sample and channel by channel, with no check against sampleCount.
    for (auto s : samples) {
      w.U16(s);
      mark();
    }
    return w.Take();
  }
};

}  // namespace orv::test
