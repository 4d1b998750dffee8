// Captions of the selectable matrix-correction models and data sources.
//
// Each family is an enum whose values are the selection codes stored in the
// correction selections and in the probe database's Run columns of the same
// names, and a table with one caption per code. The selection dialogs make
// one option button per entry, from the first code to the last; the log
// print-outs show the caption of the selected code.
//
// Most tables start at code 1; CorrectionMethodNames, ZAFPresetNames and
// BackscatterNames start at 0 because code 0 is a choice of its own (ZAF
// rather than alpha factors, individual choices rather than a preset, no
// backscatter correction). A stored code outside its table, which a
// damaged or foreign database can hold, is captioned "Unknown selection "
// followed by the code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

namespace orvane {

// CorrectionFlag: the matrix correction method.
enum class CorrectionMethod : int16_t {
  ZAFOrPhiRhoZ = 0,
  ConstantAlpha = 1,
  LinearAlpha = 2,
  PolynomialAlpha = 3,
  CalibrationCurve = 4,
};

// EmpiricalAlphaFlag.
enum class EmpiricalAlpha : int16_t { NotUsed = 1, Used = 2 };

// IZAF: a preset of the individual choices (0: the individual choices).
enum class ZAFPreset : int16_t {
  Individual = 0,
  ArmstrongLoveScott = 1,
  PhilibertDuncumbReed = 2,
  HeinrichDuncumbReed = 3,
  LoveScottI = 4,
  LoveScottII = 5,
  PackwoodEPQ91 = 6,
  BastinOriginal = 7,
  BastinProzaEPQ91 = 8,
  PouchouPichoirFull = 9,
  PouchouPichoirSimplified = 10,
};

// IMIP: the mean ionisation potential.
enum class IonizationPotential : int16_t {
  BergerSeltzer = 1,
  DuncumbDaCasa = 2,
  RusteZeller = 3,
  Springer = 4,
  Wilson = 5,
  Heinrich = 6,
  BlochLoveScott = 7,
  ArmstrongSpringerBerger = 8,
  JoyWilsonBerger = 9,
};

// IBSC: the backscatter coefficient.
enum class BackscatterCoefficient : int16_t {
  Heinrich = 1,
  LoveScott = 2,
  PouchouPichoir = 3,
  HunglerKuchler = 4,
};

// IPHI: the phi(0) equation.
enum class PhiEquation : int16_t {
  Reuter = 1,
  LoveScott = 2,
  Riveros = 3,
  PouchouPichoir = 4,
  KarduckRehbach = 5,
  AugustWernisch = 6,
  Packwood = 7,
};

// IZED: the stopping power.
enum class StoppingPower : int16_t {
  DuncumbReed = 1,
  PhilibertTixier = 2,
  NumericalIntegration = 3,
  LoveScott = 4,
  PouchouPichoir = 5,
  PhiRhoZIntegration = 6,
};

// IBKS: the backscatter correction. Codes 2 and 3 carry the same caption;
// both are offered.
enum class Backscatter : int16_t {
  None = 0,
  DuncumbReedFrameI = 1,
  DuncumbReedCorII = 2,
  DuncumbReedCorIIHeinrich = 3,
  LoveScott = 4,
  MyklebustI = 5,
  MyklebustFiori = 6,
  PouchouPichoir = 7,
  AugustRazkaWernisch = 8,
  Springer = 9,
};

// IABS: the absorption correction.
enum class Absorption : int16_t {
  PhilibertFrame = 1,
  HeinrichQuadratic = 2,
  HeinrichDuplex = 3,
  LoveScott1983 = 4,
  SewellLoveScottI = 5,
  SewellLoveScottII = 6,
  PackwoodBrown1982 = 7,
  Bastin1984 = 8,
  ArmstrongPackwoodBrown1981 = 9,
  Bastin1986 = 10,
  Riveros1987 = 11,
  PouchouPichoirFull = 12,
  PouchouPichoirSimplified = 13,
  PackwoodNew = 14,
  BastinProza = 15,
};

// MACTypeFlag: the mass absorption coefficient table. The first nine
// characters of each caption are the table file's base name.
enum class MACTable : int16_t { LINEMU = 1, CITZMU = 2, MCMASTER = 3, MAC30 = 4, MACJTA = 5 };

// IFLU: the characteristic fluorescence model.
enum class Fluorescence : int16_t {
  ReedJTAMLineJTAIntensity = 1,
  ReedJTAOriginal = 2,
  ReedJTAMLineOnly = 3,
  ReedJTAMLineReedIntensity = 4,
};

// One caption table: codes First() to Last(), one caption each.
class ModelNameTable {
 public:
  constexpr ModelNameTable(const char* selection, int16_t first,
                           std::span<const char* const> captions)
      : m_selection(selection), m_first(first), m_captions(captions) {}

  // The selection the codes belong to ("IABS", "CorrectionFlag" ...).
  const char* Selection() const { return m_selection; }
  int16_t First() const { return m_first; }
  int16_t Last() const { return static_cast<int16_t>(m_first + Count() - 1); }
  int Count() const { return static_cast<int>(m_captions.size()); }
  bool Contains(int code) const { return code >= m_first && code <= Last(); }

  // The caption of a code; "Unknown selection " followed by the code
  // outside the table.
  std::string operator[](int code) const;

  template <class Code>
  std::string operator[](Code code) const requires std::is_enum_v<Code> {
    return (*this)[static_cast<int>(code)];
  }

 private:
  const char* m_selection;
  int16_t m_first;
  std::span<const char* const> m_captions;
};

extern const ModelNameTable CorrectionMethodNames;        // 0 To 4
extern const ModelNameTable EmpiricalAlphaNames;          // 1 To 2
extern const ModelNameTable ZAFPresetNames;               // 0 To 10
extern const ModelNameTable IonizationPotentialNames;     // 1 To 9
extern const ModelNameTable BackscatterCoefficientNames;  // 1 To 4
extern const ModelNameTable PhiEquationNames;             // 1 To 7
extern const ModelNameTable StoppingPowerNames;           // 1 To 6
extern const ModelNameTable BackscatterNames;             // 0 To 9
extern const ModelNameTable AbsorptionNames;              // 1 To 15
extern const ModelNameTable MACTableNames;                // 1 To 5
extern const ModelNameTable FluorescenceNames;            // 1 To 4

// The caption of an out-of-range code.
std::string UnknownSelection(int code);

// The caption of a stored CorrectionFlag wherever a log names the method.
// Code 5 is a method of its own that the analysis runs as ZAF or
// phi-rho-z and the dialogs show as 0: "Unknown correction method 5". Any
// other code is captioned as CorrectionMethodNames gives it.
std::string CorrectionMethodCaption(int code);

}  // namespace orvane
