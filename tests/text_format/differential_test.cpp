// The engine against the host C library's snprintf over a generated corpus of
// formats and values where the two are meant to agree. Where the engine's
// language differs on purpose, the C side is rewritten to the engine's rule
// (each such rewrite is a named difference class, counted and printed) rather
// than the case being dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "text/format.h"

namespace {

constexpr int CaseCount = 300000;
constexpr unsigned Seed = 20240307;

struct Generated {
  std::string Ours;                 // our format
  std::vector<UINT64> Slots;        // our arguments
  std::string Expected;             // snprintf's text after the mappings
};

class Corpus {
 public:
  explicit Corpus(std::map<std::string, int> *Classes) : Random_(Seed), Classes_(Classes) {}

  Generated Next() {
    Generated G;
    Strings_.clear();
    WideStrings_.clear();
    Strings_.reserve(8);
    WideStrings_.reserve(8);
    const int Segments = 1 + Pick(3);
    for (int I = 0; I < Segments; I++) {
      Literal(G);
      Directive(G);
    }
    if (Pick(2) == 0) {
      Literal(G);
    }
    return G;
  }

 private:
  int Pick(int N) { return static_cast<int>(Random_() % static_cast<unsigned>(N)); }
  void Count(const char *Class) { (*Classes_)[Class]++; }

  template <typename... T>
  static std::string Snprintf(const std::string &Format, T... Values) {
    char Buffer[512];
    const int N = std::snprintf(Buffer, sizeof Buffer, Format.c_str(), Values...);
    EXPECT_GE(N, 0);
    return std::string(Buffer, static_cast<std::size_t>(N));
  }

  // Literal text, with line ends: the engine writes LF as CR LF and LF CR
  // as one CR LF; a CR LF stays and a lone CR stays.
  void Literal(Generated &G) {
    static const char Alphabet[] = "abcXYZ09 ,.()-_:\n\r";
    const int Length = Pick(5);
    std::string Text;
    for (int I = 0; I < Length; I++) {
      Text += Alphabet[Pick(sizeof Alphabet - 1)];
    }
    if (Pick(8) == 0) {
      Text += "%%";
    }
    G.Ours += Text;
    std::string Mapped;
    for (std::size_t I = 0; I < Text.size(); I++) {
      const char Ch = Text[I];
      const char Next = I + 1 < Text.size() ? Text[I + 1] : 0;
      if (Ch == '\n') {
        Count("LF becomes CR LF (LF CR one CR LF)");
        Mapped += "\r\n";
        if (Next == '\r') {
          I++;
        }
      } else if (Ch == '\r' && Next == '\n') {
        Mapped += "\r\n";
        I++;
      } else if (Ch == '%') {
        Mapped += "%";  // the "%%" pair
        I++;
      } else {
        Mapped += Ch;
      }
    }
    G.Expected += Mapped;
  }

  UINT64 Value64() {
    switch (Pick(6)) {
      case 0: return 0;
      case 1: return static_cast<UINT64>(Pick(200)) - 100;
      case 2: return 0x8000000000000000ull;
      case 3: return ~0ull;
      case 4: return Random_() & 0xFFFFFFFFull;
      default: return (static_cast<UINT64>(Random_()) << 32) | Random_();
    }
  }

  UINT32 Value32() {
    switch (Pick(6)) {
      case 0: return 0;
      case 1: return static_cast<UINT32>(Pick(200) - 100);
      case 2: return 0x80000000u;
      case 3: return 0x7FFFFFFFu;
      case 4: return static_cast<UINT32>(Pick(100000));
      default: return static_cast<UINT32>(Random_());
    }
  }

  void Directive(Generated &G) {
    static const char Conversions[] = "duxXsac";
    const char Conversion = Conversions[Pick(sizeof Conversions - 1)];
    const bool Number = std::strchr("duxX", Conversion) != nullptr;
    const bool Hex = Conversion == 'x' || Conversion == 'X';
    const bool Long = Number && Pick(3) == 0;

    // Flags in any order, possibly repeated. Sign flags on hexadecimal are
    // left out: the engine prints the prefix there and C has no such form.
    std::string Flags;
    const int FlagCount = Pick(4);
    for (int I = 0; I < FlagCount; I++) {
      const char *Set = Hex ? "-0" : "-0+ ";
      Flags += Set[Pick(static_cast<int>(std::strlen(Set)))];
    }
    const bool Left = Flags.find('-') != std::string::npos;
    const bool Zero = Flags.find('0') != std::string::npos;
    const bool Plus = Flags.find('+') != std::string::npos;
    const bool Space = Flags.find(' ') != std::string::npos;

    // Width: none, digits, or '*'; precision: none, '.', digits, or '*'.
    std::string Width;
    std::string Precision;
    bool StarWidth = false, StarPrecision = false;
    UINT64 WidthValue = 0, PrecisionValue = 0;
    bool HasPrecision = false;
    switch (Pick(4)) {
      case 0: break;
      case 1: WidthValue = 1 + static_cast<UINT64>(Pick(25)); Width = std::to_string(WidthValue); break;
      case 2: WidthValue = static_cast<UINT64>(Pick(5)); Width = WidthValue == 0 ? "" : std::to_string(WidthValue); break;
      default: StarWidth = true; WidthValue = static_cast<UINT64>(Pick(25)); Width = "*"; break;
    }
    switch (Pick(5)) {
      case 0:
      case 1: break;
      case 2: HasPrecision = true; PrecisionValue = static_cast<UINT64>(Pick(25)); Precision = "." + std::to_string(PrecisionValue); break;
      case 3: HasPrecision = true; PrecisionValue = 1; Precision = "."; break;  // '.' alone is 1 here
      default: HasPrecision = true; StarPrecision = true; PrecisionValue = static_cast<UINT64>(Pick(25)); Precision = ".*"; break;
    }
    G.Ours += "%" + Flags + Width + Precision + (Long ? "l" : "") + Conversion;
    if (StarWidth) G.Slots.push_back(WidthValue);
    if (StarPrecision) G.Slots.push_back(PrecisionValue);
    if (Precision == ".") {
      Count("'.' without digits is precision 1, not 0");
    }
    const std::string CWidth = WidthValue != 0 || StarWidth ? std::to_string(WidthValue) : "";

    if (Number) {
      std::string CFlags = Flags;
      std::string CConversion(1, Conversion);
      UINT64 Slot;
      long long Signed = 0;
      unsigned long long Unsigned = 0;
      bool PassSigned = false;
      if (Conversion == 'd') {
        if (Long) { Slot = Value64(); Signed = static_cast<long long>(Slot); }
        else { const INT32 V = static_cast<INT32>(Value32()); Slot = static_cast<UINT64>(static_cast<INT64>(V)); Signed = V; }
        PassSigned = true;
      } else {
        if (Long) { Slot = Value64(); Unsigned = Slot; }
        else { const UINT32 V = Value32(); Slot = V; Unsigned = V; }
      }
      if (Conversion == 'u') {
        if (Plus) {
          Count("'+' with %u is ignored");
          CFlags.erase(std::remove(CFlags.begin(), CFlags.end(), '+'), CFlags.end());
        }
        if (Space) {
          // The engine keeps ' ' for %u; C drops it. The signed form prints
          // the same digits with the space while the value fits.
          if (Unsigned <= 0x7FFFFFFFFFFFFFFFull) {
            Count("' ' with %u prints the space");
            CConversion = "d";
            PassSigned = true;
            Signed = static_cast<long long>(Unsigned);
          } else {
            CFlags.erase(std::remove(CFlags.begin(), CFlags.end(), ' '), CFlags.end());
            G.Ours.erase(G.Ours.rfind('%'));  // rewrite our directive without ' '
            std::string Ours = Flags;
            Ours.erase(std::remove(Ours.begin(), Ours.end(), ' '), Ours.end());
            G.Ours += "%" + Ours + Width + Precision + "l" + Conversion;
          }
        }
      }
      if (Conversion == 'x') {
        Count("%x prints upper-case digits");
        CConversion = "X";
      }
      if (Conversion == 'X' && !Zero) {
        Count("%X implies the zero flag");
        CFlags += "0";
      }
      (void)Left;
      // Checked without any mapping: these agree with C.
      if (HasPrecision && PrecisionValue == 0 && Slot == 0) {
        Count("(agrees) precision 0 of the value 0 prints no digits");
      }
      if (Zero && HasPrecision) {
        Count("(agrees) a precision turns the zero flag off");
      }
      if (Zero && Left) {
        Count("(agrees) '-' turns the zero flag off");
      }
      const std::string CPrecision = HasPrecision ? "." + std::to_string(PrecisionValue) : "";
      const std::string CFormat = "%" + CFlags + CWidth + CPrecision + "ll" + CConversion;
      G.Slots.push_back(Slot);
      G.Expected += PassSigned ? Snprintf(CFormat, Signed) : Snprintf(CFormat, Unsigned);
      return;
    }

    // Texts: a precision pads a shorter text with spaces before it (C keeps
    // the text as it is), '0', '+' and ' ' do nothing, a null pointer prints
    // "<null string>", and %c of 0 is an empty text.
    std::string Text;
    UINTN DefaultPrecision = 0;
    if (Conversion == 'c') {
      const int Ch = Pick(10) == 0 ? 0 : 32 + Pick(95);
      G.Slots.push_back(static_cast<UINT64>(Ch));
      if (Ch == 0) {
        Count("%c of 0 is an empty text (a space at the default precision)");
      } else {
        Text = std::string(1, static_cast<char>(Ch));
      }
      DefaultPrecision = 1;
      Count("%c takes a precision like a text");
    } else {
      static const char *const Pool[] = {"", "a", "ab", "hello", "Primary", "0123456789ABCDEFGHIJ"};
      const int Which = Pick(7);
      if (Which == 6) {
        Count("null text prints <null string>");
        G.Slots.push_back(0);
        Text = "<null string>";
      } else {
        Text = Pool[Which];
        if (Conversion == 's') {
          WideStrings_.push_back(std::u16string(Text.begin(), Text.end()));
          G.Slots.push_back(FormatSlot(WideStrings_.back().c_str()));
        } else {
          Strings_.push_back(Text);
          G.Slots.push_back(FormatSlot(Strings_.back().c_str()));
        }
      }
    }
    UINTN P = HasPrecision ? PrecisionValue : DefaultPrecision;
    std::string Shown = Text;
    if (HasPrecision && Shown.size() > P) {
      Shown.resize(P);
    }
    if (P > Shown.size()) {
      Count("a precision pads a text with spaces");
      Shown = std::string(P - Shown.size(), ' ') + Shown;
    }
    if (Zero || Plus || Space) {
      Count("'0', '+', ' ' do nothing for texts");
    }
    const std::string CFormat = std::string("%") + (Left ? "-" : "") + CWidth + "s";
    G.Expected += Snprintf(CFormat, Shown.c_str());
  }

  std::mt19937 Random_;
  std::map<std::string, int> *Classes_;
  std::vector<std::string> Strings_;
  std::vector<std::u16string> WideStrings_;
};

TEST(FormatDifferential, AgainstSnprintf) {
  std::map<std::string, int> Classes;
  Corpus Cases(&Classes);
  int Failures = 0;
  for (int I = 0; I < CaseCount && Failures < 20; I++) {
    const Generated G = Cases.Next();
    const FormatArguments Arguments = {G.Slots.data(), G.Slots.size()};
    char Buffer[512];
    const UINTN Written = FormatText(Buffer, sizeof Buffer, 0, G.Ours.c_str(), &Arguments);
    const std::string Ours(Buffer, Written);
    const UINTN Measured = FormatText(nullptr, 0, FmtMeasureOnly, G.Ours.c_str(), &Arguments);
    bool Wrong = Ours != G.Expected || Measured != Written;
    if (I % 8 == 0) {
      // CHAR16 output of the same case.
      CHAR16 Wide[512];
      const UINTN WideWritten = FormatText(Wide, 512, FmtWideOutput, G.Ours.c_str(), &Arguments);
      Wrong = Wrong || std::u16string(Wide, WideWritten) != std::u16string(Ours.begin(), Ours.end());
    }
    if (Wrong) {
      Failures++;
      ADD_FAILURE() << "case " << I << ": format \"" << G.Ours << "\"\n  ours    \"" << Ours
                    << "\" (measured " << Measured << ")\n  snprintf \"" << G.Expected << "\"";
    }
  }
  std::printf("%d cases, seed %u; difference classes mapped:\n", CaseCount, Seed);
  for (const auto &Class : Classes) {
    std::printf("  %-62s %d\n", Class.first.c_str(), Class.second);
  }
}

}  // namespace
