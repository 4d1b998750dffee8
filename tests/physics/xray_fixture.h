// Fixture files for the physical-data readers, written byte by byte here
// rather than through the program's writers, so that an offset error in
// the readers cannot cancel against the same error in a writer.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/element_tables.h"
#include "common/error.h"
#include "file_text.h"

namespace orvane::test {

// Writes records of recordBytes bytes: record n (1-based) starts at byte
// (n - 1) x recordBytes and begins with the little-endian floats given.
inline void WriteRecords(const std::string& path, int recordBytes, int recordCount,
                         const std::map<int, std::vector<float>>& records) {
  std::string bytes(static_cast<std::size_t>(recordBytes) * recordCount, '\0');
  for (const auto& [n, values] : records) {
    if (n < 1 || n > recordCount) continue;  // a short file ends before them
    for (std::size_t i = 0; i < values.size(); ++i) {
      const auto bits = std::bit_cast<uint32_t>(values[i]);
      const std::size_t at = static_cast<std::size_t>(n - 1) * recordBytes + 4 * i;
      bytes[at] = static_cast<char>(bits & 0xFF);
      bytes[at + 1] = static_cast<char>((bits >> 8) & 0xFF);
      bytes[at + 2] = static_cast<char>((bits >> 16) & 0xFF);
      bytes[at + 3] = static_cast<char>((bits >> 24) & 0xFF);
    }
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Element symbols and atomic weights of the elements the tests use, and the
// symbol tables.
inline void FillTestTables() {
  ElementTables& t = Tables();
  InitSymbolTables(t);
  static const std::map<int, std::pair<const char*, float>> elements = {
      {1, {"H", 1.008f}},    {5, {"B", 10.81f}},    {6, {"C", 12.011f}},   {7, {"N", 14.007f}},
      {8, {"O", 15.999f}},   {10, {"Ne", 20.18f}},  {13, {"Al", 26.982f}}, {14, {"Si", 28.085f}},
      {15, {"P", 30.974f}},  {20, {"Ca", 40.078f}}, {25, {"Mn", 54.938f}}, {26, {"Fe", 55.845f}},
      {29, {"Cu", 63.546f}}, {47, {"Ag", 107.87f}}, {50, {"Sn", 118.71f}}, {60, {"Nd", 144.24f}},
      {79, {"Au", 196.97f}}, {84, {"Po", 209.0f}},  {86, {"Rn", 222.0f}},  {90, {"Th", 232.04f}}};
  for (const auto& [z, e] : elements) {
    t.AtomicNumbers[z] = static_cast<int16_t>(z);
    t.ElementSymbols[z] = e.first;
    t.ElementSymbolsDisplay[z] = e.first;
    t.AtomicWeights[z] = e.second;
    t.DefaultXrays[z] = "ka";
  }
}

// Expects body to fail with this box title and text.
inline void ExpectError(const std::string& procedure, const std::string& text,
                        const std::function<void()>& body) {
  try {
    body();
    ADD_FAILURE() << "no error; expected " << procedure << ": " << text;
  } catch (const OrvaneError& e) {
    EXPECT_EQ(e.Procedure(), procedure);
    EXPECT_EQ(e.Text(), text);
  }
}

}  // namespace orvane::test
