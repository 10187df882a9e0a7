// The parameter lists the program folder ships, as the build produced them from their JSON
// sources. They must load, and they must describe the ECU the way the ECU (here: its simulator)
// really sends its words; a wrong address, scaling or limitation text shows wrong values to the
// technician without any error.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/clock.h"
#include "ecusim/ecumodel.h"
#include "ecusim/engine.h"
#include "ecusim/parameters.h"
#include "lists/paramlist.h"

namespace orv {
namespace {

struct ShippedList {
  const char* file;
  std::size_t minParams;  // fewer means entries were lost on the way
};

const ShippedList kShippedLists[] = {
    {"Ver_520.lst", 40},
    {"Default.lst", 15},
};

void PrintTo(const ShippedList& list, std::ostream* os) {
  *os << list.file;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The simulator's bit names for a word of flags; nullptr for other words.
const char* const* BitNames(std::int32_t address) {
  if (address == sim::addr::kEngineStatus) return sim::kEngineStatusBits;
  if (address == sim::addr::kTorqueLimitation) return sim::kTorqueLimitationBits;
  return nullptr;
}

class ShippedListTest : public ::testing::TestWithParam<ShippedList> {
 protected:
  void SetUp() override {
    const std::filesystem::path path = std::filesystem::path(ORV_SHIPPED_LST_DIR) / GetParam().file;
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_FALSE(bytes.empty()) << path << " is missing or empty";
    ASSERT_EQ(ParseLst(bytes, list_, static_cast<int>(kListSlots)), LstRead::Loaded) << path;
  }

  // The entry that reads `address` (for Kind 0 entries: its bit `bit`), or nullptr.
  const TDataClass* Find(std::uint16_t address, int bit) const {
    for (const TDataClass& p : list_.params)
      if (p.Address == address && (bit < 0 ? p.Kind != 0 : p.Kind == 0 && p.Shift == bit))
        return &p;
    return nullptr;
  }

  ParamList list_;
};

TEST_P(ShippedListTest, HoldsParametersAndUsableChannelSlots) {
  EXPECT_GE(list_.params.size(), GetParam().minParams);
  int selected = 0;
  for (std::size_t i = 0; i < kListSlots; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    EXPECT_GE(list_.SlotParam[i], 0);
    EXPECT_LT(static_cast<std::size_t>(list_.SlotParam[i]), list_.params.size());
    // The live graph divides by the scale.
    EXPECT_GT(list_.graphSet.Scale[i], 0.0f);
    EXPECT_LE(list_.graphSet.LineStyle[i], 3);
    if (list_.graphSet.Select[i]) ++selected;
  }
  EXPECT_GT(selected, 0) << "a fresh measurement would draw nothing";
}

TEST_P(ShippedListTest, ParametersReadTheWordsAsTheEcuSendsThem) {
  std::set<std::string> labels;
  std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t>> readings;
  for (const TDataClass& p : list_.params) {
    SCOPED_TRACE(p.Label + " (" + p.Name + ")");
    EXPECT_TRUE(labels.insert(p.Label).second) << "label used twice";
    EXPECT_TRUE(readings.insert({p.Address, p.Kind, p.Shift}).second) << "entry repeated";
    ASSERT_EQ(p.Address & ~0xFFFF, 0) << "only the low 16 bits reach the ECU";
    const sim::Parameter* s = sim::FindParameter(static_cast<std::uint16_t>(p.Address));
    ASSERT_NE(s, nullptr) << "address 0x" << std::hex << p.Address << " unknown to the ECU";
    EXPECT_EQ(p.Signed, s->isSigned);
    EXPECT_EQ(p.MetricUnit, s->metricUnit);
    EXPECT_EQ(p.AmericanUnit, s->americanUnit);
    EXPECT_EQ(p.Factor, s->factor);
    EXPECT_EQ(p.Offset, s->offset);
    if (s->kind != sim::WordKind::Bit) {
      EXPECT_EQ(p.Kind, static_cast<int>(s->kind));
      EXPECT_EQ(p.Shift, s->shift);
    } else if (p.Kind == 0) {
      // One flag of the word: the entry is named as the ECU names that bit.
      ASSERT_GE(p.Shift, 0);
      ASSERT_LT(p.Shift, 16);
      const char* const* names = BitNames(p.Address);
      ASSERT_NE(names, nullptr);
      EXPECT_EQ(p.Name, names[p.Shift]);
    } else {
      // The whole word of flags is only useful for the limitation status, whose bits the status
      // bar names one by one.
      EXPECT_EQ(p.Address, list_.LimitAddress);
      EXPECT_EQ(p.Shift, 0);
    }
  }
}

TEST_P(ShippedListTest, TorqueLimitationTextsNameTheEcusBits) {
  EXPECT_EQ(list_.LimitAddress, sim::addr::kTorqueLimitation);
  EXPECT_GE(list_.ListFormat, kListFormatSecondBlock) << "texts beyond the tenth would be lost";
  ASSERT_GE(list_.LimitCount, 10);
  ASSERT_LE(list_.LimitCount, static_cast<std::int32_t>(kMaxLimitTexts));
  for (std::int32_t i = 0; i < list_.LimitCount; ++i) {
    SCOPED_TRACE("bit " + std::to_string(i));
    const std::string& text = list_.LimitTexts[static_cast<std::size_t>(i)];
    EXPECT_FALSE(text.empty());
    const std::string ecuName = sim::kTorqueLimitationBits[i];
    if (!ecuName.empty()) {
      EXPECT_EQ(text, ecuName);
    }
  }
  // The status bar needs the word as a number: a single-bit entry at the limitation address would
  // turn any set flag into "bit 0".
  const TDataClass* word = Find(sim::addr::kTorqueLimitation, -1);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->Kind, 2);
  for (int bit = 0; bit < 16; ++bit)
    EXPECT_EQ(Find(sim::addr::kTorqueLimitation, bit), nullptr) << "bit " << bit;
}

TEST_P(ShippedListTest, ErrorsTheEcuReportsAreDescribed) {
  FakeClock clock;
  const sim::EcuModel ecu(clock);
  const std::vector<int> raised = ecu.ErrorNumbers();
  ASSERT_FALSE(raised.empty());
  for (const int n : raised) {
    SCOPED_TRACE("error " + std::to_string(n));
    const TErrClass& e = list_.errors[static_cast<std::size_t>(n)];
    EXPECT_NE(e.Text, "Reserved");
    EXPECT_FALSE(e.Reason.empty());
    EXPECT_NE(e.Code, 0);
  }
  // A service code leads the technician to one fault; two errors must not share one.
  std::set<std::int32_t> codes;
  for (std::size_t n = 0; n < kListErrorCount; ++n) {
    const TErrClass& e = list_.errors[n];
    SCOPED_TRACE("error " + std::to_string(n) + " " + e.Text);
    EXPECT_FALSE(e.Text.empty());
    if (e.Reason.empty()) continue;  // a reserved number
    EXPECT_GE(e.Code, 1000);
    EXPECT_LE(e.Code, 9999);
    EXPECT_TRUE(codes.insert(e.Code).second) << "code " << e.Code << " used twice";
  }
}

// What the list makes of the simulated engine's words at a known moment of its cycle: idle at
// 10 s (cold), high load at 45 s, cruising at 70 s, warm after 600 s.
TEST_P(ShippedListTest, ConvertsEngineWordsToPlausibleValues) {
  struct Case {
    const char* what;
    std::uint16_t address;
    int bit;  // Kind 0 entries: the bit; -1 for word entries
    double seconds;
    int units;
    double low;
    double high;
  };
  const Case cases[] = {
      {"idle speed", sim::addr::kEngineSpeed, -1, 10, kUnitsMetric, 500, 1200},
      {"high load speed", sim::addr::kEngineSpeed, -1, 45, kUnitsMetric, 1500, 2500},
      {"warm coolant, C", sim::addr::kCoolantTemp, -1, 600, kUnitsMetric, 60, 100},
      {"warm coolant, F", sim::addr::kCoolantTemp, -1, 600, kUnitsAmerican, 140, 212},
      {"idle oil pressure, bar", sim::addr::kOilPressure, -1, 10, kUnitsMetric, 0.5, 6},
      {"idle oil pressure, psi", sim::addr::kOilPressure, -1, 10, kUnitsAmerican, 7, 90},
      {"boost at high load", sim::addr::kBoostPressure, -1, 45, kUnitsMetric, 500, 2500},
      {"battery", sim::addr::kBatteryVoltage, -1, 10, kUnitsMetric, 22, 30},
      {"cruising, mph", sim::addr::kVehicleSpeed, -1, 70, kUnitsAmerican, 35, 60},
      {"engine running", sim::addr::kEngineStatus, 0, 10, kUnitsMetric, 1, 1},
      {"idling at idle", sim::addr::kEngineStatus, 1, 10, kUnitsMetric, 1, 1},
      {"idling at high load", sim::addr::kEngineStatus, 1, 45, kUnitsMetric, 0, 0},
      {"cold engine limits torque", sim::addr::kTorqueLimitation, -1, 10, kUnitsMetric, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TDataClass* entry = Find(c.address, c.bit);
    ASSERT_NE(entry, nullptr);
    const sim::Parameter* s = sim::FindParameter(c.address);
    ASSERT_NE(s, nullptr);
    sim::EngineInputs in;
    in.seconds = c.seconds;
    const std::uint16_t raw = sim::RawWord(*s, sim::SimulateEngine(in));
    const double value = ConvertValue(*entry, raw, c.units);
    EXPECT_GE(value, c.low) << "raw 0x" << std::hex << raw;
    EXPECT_LE(value, c.high) << "raw 0x" << std::hex << raw;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedListTest, ::testing::ValuesIn(kShippedLists),
                         [](const ::testing::TestParamInfo<ShippedList>& info) {
                           const std::string file = info.param.file;
                           return file.substr(0, file.find('.'));
                         });

}  // namespace
}  // namespace orv
