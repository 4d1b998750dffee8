// The engine's reports in the log and the summary of a composition.
//
// ZAFCalZbar fills the summary values of the analysis record (totals,
// oxygen, mean atomic number and weight, halogen oxygen, charge balance) for
// the line or standard just calculated. ZAFPrintSmp lists one calculation
// (composition and the six factors), ZAFPrintStd the pure-element factors of
// a set-up, ZAFPrintMAC2 the mass absorption coefficients in use and the
// run's empirical ones.
//
// Columns are 8 characters, right-aligned, each number in a fixed picture;
// elements are printed by their display symbols and line symbols.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "common/analysis_record.h"
#include "common/sample_record.h"
#include "physics/zaf_state.h"

namespace orvane {

// Summary of the composition in analysis.WtPercents (weight percent) over
// the sample's channels 1..LastChan. calcoxygen is the oxygen the cations
// carry (weight percent); in oxide mode it is added to the total, and to
// the sample's oxygen channel when it has one. Under the run's halogen
// correction (the engine's run options) that oxygen has already had the
// halogens' equivalent removed.
void ZAFCalZbar(const ZAFEngine& engine, float calcoxygen, AnalysisRecord& analysis,
                const SampleRecord& sample);

// One calculation: k-ratios, element, oxide and atomic percents and beam
// energies of the matrix, then the six factors of every measured line; to
// the engine's sink.
void ZAFPrintSmp(const ZAFEngine& engine);

// In debug mode, the pure-element factors of every measured line (in
// verbose debug mode first ZAFPrintMAC2).
void ZAFPrintStd(const ZAFEngine& engine);

// The coefficients of every measured line in every matrix element from the
// table in use (captioned by MACTableNames of the engine's MACTypeFlag),
// then the run's empirical coefficients for the same pairs.
void ZAFPrintMAC2(const ZAFEngine& engine);
void ZAFPrintMAC(const ZAFEngine& engine);

// The run's empirical area-peak factors for every measured line in every
// matrix element that differ from 1.
void ZAFPrintAPF2(const ZAFEngine& engine);
void ZAFPrintAPF(const ZAFEngine& engine);

// The label of element i: display symbol, a blank and the line symbol (or
// the symbol and three blanks without a measured line), right-aligned in 8.
std::string ZAFElementLabel(const ZAFRecord& zaf, int i);

// A table of the log with one column per channel: rows of a 8-character
// label and 8-character fields, written in blocks of 8 channels (one block
// when the extended format is on).
class ChannelRows {
 public:
  // A new row; its fields are pushed onto the returned list.
  std::vector<std::string>& Add(const std::string& label);
  // An empty line between rows.
  void Gap();
  // Writes the rows to the sink (the program's log by default).
  void Log(ZAFLogSink& sink = ProgramLogSink()) const;

 private:
  struct Row {
    std::string label;
    std::vector<std::string> fields;
    bool gap = false;
  };
  std::deque<Row> m_rows;
};

}  // namespace orvane
