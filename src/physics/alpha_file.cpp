// Writing and reading the alpha-factor file.
#include "physics/alpha_file.h"

#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/checked.h"
#include "common/error.h"
#include "common/misc_format.h"
#include "common/misc_string.h"
#include "common/numtext.h"
#include "common/replacing_file.h"
#include "physics/alpha_factors.h"
#include "startup/free_format.h"

namespace orvane {

namespace {

// Wraps each text item on output and is what NextQuoted expects at both ends of a header line.
// Quotes inside a text are not doubled or escaped.
constexpr char kQuote = '"';
// The pictures fix the decimals: percents get three and betas and alphas four, so a value read
// back from the file is no finer than that.
constexpr const char* kPercentPicture = "####.000";
constexpr const char* kBetaPicture = "###.0000";
constexpr const char* kCountPicture = "######.0";

std::string Quoted(const std::string& text) { return kQuote + text + kQuote; }

// A field: the text right-aligned in 8 and a tab.
std::string Field(const std::string& text) { return FormatText(text, Formats().FmtText8) + "\t"; }
std::string Field(int32_t n) { return Field(NumTextPlain(n)); }
std::string Field(float x, const char* picture) { return Field(FormatNumber(x, picture)); }
// For values of widely differing size, such as counts, fit coefficients and standard percents,
// where a fixed picture would lose digits. The field is not padded to 8 here.
std::string AutoField(float x) { return MiscAutoFormat(x) + "\t"; }
// A text field in quotes: the quotes outside the 8 characters.
std::string QuotedField(const std::string& text) {
  // With the quotes outside, a blank name is still an item of its line. Bare blanks would only
  // separate items, and everything after them would be read one place too early. The padding
  // inside the quotes is trimmed off by the reader.
  return kQuote + FormatText(text, Formats().FmtText8) + kQuote + "\t";
}
std::string Label(const SampleRecord& s, int c) {
  // One field on paper but two items to the reader, matching the two ReadString calls of
  // ReadLabel. A channel without a line still writes an empty pair of quotes, which keeps the
  // count of items right.
  return Field(Quoted(s.Symbol[c]) + " " + Quoted(s.Xray[c]));
}
std::string Heading(std::initializer_list<const char*> names) {
  // The blank first field stands over the label column and yields no item, so a heading has as
  // many items as names.
  std::string line = Formats().Blank8 + "\t";
  for (const char* name : names) line += Field(Quoted(name));
  return line;
}

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%Y %I:%M:%S %p", &local);
  return text;
}

// The file's lines, each read as free-format items; errors name the line.
class LineReader {
 public:
  // The whole file is held in memory. It is opened in binary, so the carriage return of each
  // written line is stripped here by hand; lines ending in a bare line feed read the same.
  explicit LineReader(const std::string& path) : m_path(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) RunTimeError(std::string(kFileNotFound) + ": " + path);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      m_lines.push_back(line);
    }
  }

  // The next line's items.
  FreeFormatReader Next() {
    // m_at becomes the 1-based number of the line being read, hence the index m_at - 1. Past the
    // last line an empty text is used instead, so the end of the file and a blank line where data
    // is due give the same error, with the line number.
    ++m_at;
    FreeFormatReader r(m_at <= static_cast<int>(m_lines.size()) ? m_lines[m_at - 1] : "", m_path);
    r.SetLine(m_at);
    if (r.AtEnd()) r.Error(kInputPastEnd);
    return r;
  }
  // The next line as one quoted text, which may itself hold quotes.
  std::string NextQuoted() {
    // Next is called to advance and to check for the end; the text is then cut from the raw line,
    // not from the items. A line "a "b" c" gives a "b" c, and a line of just two quotes gives an
    // empty text. A single quote alone is refused by the size test.
    FreeFormatReader r = Next();
    const std::string line = Trim(m_lines[m_at - 1]);
    if (line.size() < 2 || line.front() != kQuote || line.back() != kQuote) r.Error(kTypeMismatch);
    return line.substr(1, line.size() - 2);
  }
  // A line must hold no more than its items.
  static void Done(const FreeFormatReader& r) {
    if (!r.AtEnd()) r.Error("Unexpected item");
  }
  // Only blank lines may follow the last one read.
  void End() {
    while (m_at < static_cast<int>(m_lines.size())) {
      ++m_at;
      FreeFormatReader r(m_lines[m_at - 1], m_path);
      r.SetLine(m_at);
      Done(r);
    }
  }

 private:
  std::string m_path;
  std::vector<std::string> m_lines;
  int m_at = 0;
};

// A count read from the file and checked against its range.
int16_t Count(FreeFormatReader& r, const char* what, int low, int high) {
  // Both limits are allowed values. The counts become loop limits and subscripts, so they must
  // pass here before any block is read.
  const int16_t n = r.ReadInt16();
  if (n < low || n > high) r.Error("Invalid " + std::string(what) + NumText(n));
  return n;
}

// A channel label: symbol and line.
void ReadLabel(FreeFormatReader& r, SampleRecord& s, int c) {
  // Blocks are matched to channels by their order, not by symbol: each block's label simply
  // replaces the one stored from the block before.
  s.Symbol[c] = r.ReadString();
  s.Xray[c] = r.ReadString();
}

}  // namespace

// The lines carry no tags, so the order of blocks, the items of each line and the loop limits must
// match AfactorAFALoadFactors exactly. Change the two together.
void AFactorAFASaveFactors(const std::string& path, const AFARunValues& run,
                           const AnalysisRecord& analysis, const SampleRecord& sample) {
  Trap("AFactorAFASaveFactors", [&] {
    const SampleRecord& s = sample;
    const AnalysisRecord& a = analysis;
    const AlphaFactorState& st = AlphaFactors();
    std::ostringstream out;
    auto line = [&](const std::string& text) { out << text << "\r\n"; };

    line(Quoted(run.ProbeDataFile));
    line(Quoted(run.UserName));
    line(Quoted(run.Title));
    line(Quoted(Now()));
    line(Field(NumTextPlain(s.KiloVolts)) + Field(NumTextPlain(s.TakeOff)));
    // These counts come ahead of every block because the reader needs them to know how many lines
    // and items follow.
    line(Field(s.LastElm) + Field(s.LastChan) + Field(s.OxideOrElemental) +
         Field(run.NumberOfStandards));

    line(Heading({"Spec", "Xtal", "Std#", "Std%", "Beta", "Count"}));
    for (int c = 1; c <= s.LastElm; ++c)
      line(Label(s, c) + Field(s.Motor[c]) + QuotedField(s.Crystal[c]) + Field(s.StdAssign[c]) +
           Field(a.StdAssignPercents[c], kPercentPicture) +
           Field(a.StdAssignBetas[c], kBetaPicture) + Field(a.StdCounts[c], kCountPicture));

    // This block runs to LastChan, not LastElm, and so is the one that carries the labels of the
    // channels that are not analyzed.
    line(Heading({"Oxide", "Cation"}));
    for (int c = 1; c <= s.LastChan; ++c)
      line(Label(s, c) + Field(s.NumOxd[c]) + Field(s.NumCat[c]));

    // One heading serves the three blocks that follow: interfering elements, their standards and
    // their counts. The reader expects MAXINTF names in it.
    line(Heading({"Interf1", "Interf2", "Interf3", "Interf4"}));
    for (int c = 1; c <= s.LastElm; ++c) {
      std::string text = Label(s, c);
      for (int k = 1; k <= MAXINTF; ++k) text += QuotedField(s.IntfElement(k, c));
      line(text);
    }
    for (int c = 1; c <= s.LastElm; ++c) {
      std::string text = Label(s, c);
      for (int k = 1; k <= MAXINTF; ++k) text += Field(s.IntfStd(k, c));
      line(text);
    }
    for (int c = 1; c <= s.LastElm; ++c) {
      std::string text = Label(s, c);
      for (int k = 1; k <= MAXINTF; ++k) text += AutoField(a.IntfStdCounts(k, c));
      line(text);
    }

    std::string standards = Formats().Blank8 + "\t";
    for (int n = 1; n <= run.NumberOfStandards; ++n) standards += Field(run.StandardNumbers[n]);
    line(standards);
    for (int c = 1; c <= s.LastElm; ++c) {
      std::string text = Label(s, c);
      for (int n = 1; n <= run.NumberOfStandards; ++n) text += AutoField(a.StdPercents(n, c));
      line(text);
    }

    line(Heading({"BgdTyp", "MANAbs", "Coeff1", "Coeff2", "Coeff3"}));
    for (int c = 1; c <= s.LastElm; ++c) {
      std::string text = Label(s, c) + Field(s.BackgroundType[c]) + Field(s.MANAbsCorFlag[c]);
      for (int k = 1; k <= 3; ++k) text += AutoField(a.MANFitCoefficients(k, c));
      line(text);
    }

    std::string symbols = Formats().Blank8 + "\t";
    for (int c = 1; c <= s.LastChan; ++c) symbols += Field(Quoted(s.Symbol[c]));
    line(symbols);
    const Matrix1<float, MAXCHAN, MAXCHAN>* tables[] = {&st.ChannelAlpha1, &st.ChannelAlpha2,
                                                        &st.ChannelAlpha3};
    // Each emitter takes three lines in a row, one for each coefficient, with the matrix channels
    // across. Emitter 2's third coefficients are thus the sixth line of the block.
    for (int e = 1; e <= s.LastElm; ++e)
      for (const auto* table : tables) {
        std::string text = Label(s, e);
        for (int m = 1; m <= s.LastChan; ++m) text += Field((*table)(e, m), kBetaPicture);
        line(text);
      }

    // The writer is opened only once the whole text is composed, so an error while formatting
    // comes before any file is touched. Commit puts the new file in place.
    ReplacingFileWriter file(path, "AFactorAFASaveFactors");
    file.Write(out.str());
    file.Commit();
  });
}

void AfactorAFALoadFactors(const std::string& path, AFARunValues& run, AnalysisRecord& analysis,
                           SampleRecord& sample) {
  Trap("AfactorAFALoadFactors", [&] {
    // Everything is read into copies; they replace the originals only when
    // the whole file has been read.
    AFARunValues r = run;
    // Starting from copies of the present records keeps whatever the file does not carry,
    // including the alphas outside the channels it lists.
    SampleRecord s = sample;
    AnalysisRecord a = analysis;
    AlphaFactorState& st = AlphaFactors();
    Matrix1<float, MAXCHAN, MAXCHAN> alpha1 = st.ChannelAlpha1, alpha2 = st.ChannelAlpha2,
                                     alpha3 = st.ChannelAlpha3;
    LineReader file(path);

    file.NextQuoted();  // the probe database it was written for
    r.UserName = file.NextQuoted();
    r.Title = file.NextQuoted();
    file.NextQuoted();  // the date

    FreeFormatReader in = file.Next();
    s.KiloVolts = in.ReadSingle();
    s.TakeOff = in.ReadSingle();
    LineReader::Done(in);

    in = file.Next();
    const int16_t lastElm = Count(in, "number of analyzed channels", 0, MAXCHAN);
    // The number of analyzed channels is the lower limit here, since they are the first of all the
    // channels: with 5 analyzed, a total of 4 is refused.
    const int16_t lastChan = Count(in, "number of channels", lastElm, MAXCHAN);
    s.OxideOrElemental = Count(in, "oxide or elemental code", 1, 2);
    const int16_t standards = Count(in, "number of standards", 0, MAXSTD);
    LineReader::Done(in);
    s.LastElm = lastElm;
    s.LastChan = lastChan;
    r.NumberOfStandards = standards;

    auto heading = [&](int items) {
      FreeFormatReader h = file.Next();
      // Names are counted but not compared, so a heading may be reworded but not lengthened or
      // shortened.
      for (int k = 1; k <= items; ++k) h.ReadString();
      LineReader::Done(h);
    };
    // Each channel line: its label, then the given items.
    auto channels = [&](int last, const auto& items) {
      // The callback must read exactly the items after the label; one left over is an error in
      // Done.
      for (int c = 1; c <= last; ++c) {
        FreeFormatReader l = file.Next();
        ReadLabel(l, s, c);
        items(l, c);
        LineReader::Done(l);
      }
    };

    heading(6);
    channels(lastElm, [&](FreeFormatReader& l, int c) {
      s.Motor[c] = l.ReadInt16();
      s.Crystal[c] = Trim(l.ReadString());
      s.StdAssign[c] = l.ReadInt16();
      a.StdAssignPercents[c] = l.ReadSingle();
      a.StdAssignBetas[c] = l.ReadSingle();
      a.StdCounts[c] = l.ReadSingle();
    });
    heading(2);
    channels(lastChan, [&](FreeFormatReader& l, int c) {
      s.NumOxd[c] = l.ReadInt16();
      s.NumCat[c] = l.ReadInt16();
    });
    heading(MAXINTF);
    channels(lastElm, [&](FreeFormatReader& l, int c) {
      // Trimming turns the padded blanks of an unused place back into an empty text.
      for (int k = 1; k <= MAXINTF; ++k) s.IntfElement(k, c) = Trim(l.ReadString());
    });
    channels(lastElm, [&](FreeFormatReader& l, int c) {
      for (int k = 1; k <= MAXINTF; ++k) s.IntfStd(k, c) = l.ReadInt16();
    });
    channels(lastElm, [&](FreeFormatReader& l, int c) {
      for (int k = 1; k <= MAXINTF; ++k) a.IntfStdCounts(k, c) = l.ReadSingle();
    });

    in = file.Next();
    for (int n = 1; n <= standards; ++n) r.StandardNumbers[n] = in.ReadInt16();
    LineReader::Done(in);
    channels(lastElm, [&](FreeFormatReader& l, int c) {
      for (int n = 1; n <= standards; ++n) a.StdPercents(n, c) = l.ReadSingle();
    });

    heading(5);
    channels(lastElm, [&](FreeFormatReader& l, int c) {
      s.BackgroundType[c] = l.ReadInt16();
      s.MANAbsCorFlag[c] = l.ReadInt16();
      for (int k = 1; k <= 3; ++k) a.MANFitCoefficients(k, c) = l.ReadSingle();
    });

    heading(lastChan);
    Matrix1<float, MAXCHAN, MAXCHAN>* tables[] = {&alpha1, &alpha2, &alpha3};
    for (int e = 1; e <= lastElm; ++e)
      for (auto* table : tables) {
        FreeFormatReader l = file.Next();
        ReadLabel(l, s, e);
        for (int m = 1; m <= lastChan; ++m) (*table)(e, m) = l.ReadSingle();
        LineReader::Done(l);
      }
    // Checked before anything is handed over, so surplus text at the end also leaves the caller's
    // records as they were.
    file.End();

    r.ProbeDataFile = run.ProbeDataFile;
    run = std::move(r);
    sample = std::move(s);
    analysis = std::move(a);
    // Only the channel tables are replaced, not the cache of coefficients. A later
    // AFactorLoadFactors copies the cache over these values.
    st.ChannelAlpha1 = alpha1;
    st.ChannelAlpha2 = alpha2;
    st.ChannelAlpha3 = alpha3;
  });
}

}  // namespace orvane
