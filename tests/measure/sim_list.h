#pragma once
// Parameter lists that describe the simulated ECU's parameters, for the measurement tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/folders.h"
#include "ecusim/parameters.h"
#include "lists/paramlist.h"

namespace orv::test {

// A channel record as the shipped lists describe the simulator's parameter.
inline TDataClass FromSim(std::uint16_t address) {
  TDataClass c;
  c.Address = address;
  const sim::Parameter* p = sim::FindParameter(address);
  if (p == nullptr) return c;
  c.Name = p->name;
  c.Label = p->label;
  c.Kind = static_cast<std::int32_t>(p->kind);
  c.Signed = p->isSigned;
  c.Shift = p->shift;
  c.MetricUnit = p->metricUnit;
  c.AmericanUnit = p->americanUnit;
  c.Factor = p->factor;
  c.Offset = p->offset;
  return c;
}

// The shipped list of block version 520 with these parameters in slots 0, 1, ...
inline void WriteShippedList(const AppFolders& folders, const std::vector<std::uint16_t>& addresses,
                             std::uint32_t key, std::int32_t limitAddress = 0) {
  ParamList list;
  list.key = key;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    list.params.push_back(FromSim(addresses[i]));
    list.SlotParam[i] = static_cast<std::int32_t>(i);
  }
  list.LimitAddress = limitAddress;
  const std::filesystem::path path = ShippedListPath(folders, 520);
  std::filesystem::create_directories(path.parent_path());
  const std::vector<std::uint8_t> bytes = EncodeLst(list);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orv::test
