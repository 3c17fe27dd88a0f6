#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "styles/streamrestyler.h"

// The styles that work on whole grapheme clusters: a combining mark after each, or each line
// turned upside down.
namespace quillora::styles {

/// The ways the mark restyler writes a run of printable ASCII, where each byte is a cluster of
/// its own. All give the same bytes; ChooseMarkPass picks the fastest this processor can run.
enum class MarkPass {
  Ssse3,   // sixteen bytes a round, spread by three shuffles
  Scalar,  // one byte and its mark a step: the reference
};

/// Every pass, in the order ChooseMarkPass prefers them.
inline constexpr std::array AllMarkPasses = {MarkPass::Ssse3, MarkPass::Scalar};

/// The name benchmarks and test failures show, e.g. "mark run (SSSE3)".
std::string_view MarkPassName(MarkPass pass);

/// Whether this build and processor run `pass`.
bool CanRun(MarkPass pass);

/// The one choice of pass: the first of AllMarkPasses that CanRun.
MarkPass ChooseMarkPass();

/// Writes `mark` (a code point of U+0080 to U+07FF, two bytes of UTF-8) after each extended
/// grapheme cluster that does not begin with a control, CR or LF. A cluster's mark is written
/// once the next code point shows that the cluster has ended, or at Finish. nullptr for a mark
/// outside that range. `pass` (which must CanRun) writes the runs of printable ASCII.
std::unique_ptr<StreamRestyler> MakeMarkRestyler(char32_t mark, MarkPass pass = ChooseMarkPass());

/// Where upside-down keeps the part of a line (or of a cluster) that it does not hold in
/// memory, and where such a line goes out. The command line's keeps it in a temporary file and
/// writes to standard output (cli/spill.h).
class LineSpill {
 public:
  virtual ~LineSpill() = default;
  /// Writes `count` bytes at `offset`, which is at most the end of what was written so far;
  /// false when it cannot.
  virtual bool WriteAt(std::uint64_t offset, const char* bytes, std::size_t count) = 0;
  /// Reads back `count` bytes written at `offset`; false when it cannot.
  virtual bool ReadAt(std::uint64_t offset, char* bytes, std::size_t count) = 0;
  /// Writes output that comes before what the restyler's current call returns.
  virtual void Emit(const char* bytes, std::size_t count) = 0;
};

/// Bytes of a line that upside-down holds in memory; the rest of a longer line goes to its
/// LineSpill.
inline constexpr std::size_t UpsideDownHeldBytes = 64 * 1024;

/// Turns each character that has a turned form and reverses each line by grapheme cluster,
/// whatever its length; an emoji (a cluster that begins with a pictograph, or a keycap) is not
/// turned. Line ends (LF, CR, CR LF, NEL, U+2028, U+2029) stay where they are, and so does each
/// terminal control sequence (ESC [ parameters, intermediates, final byte): the text between
/// two of them is reversed on its own. Past `heldBytes` (at least 16) a line goes to `spill`; a
/// spill that fails stops the restyler as bad input does (Failed(), at offset 0), and the spill
/// knows why.
std::unique_ptr<StreamRestyler> MakeUpsideDownRestyler(LineSpill& spill,
                                                       std::size_t heldBytes = UpsideDownHeldBytes);

/// The same without a spill, for text whose lines are known to be short (a sample): a line
/// longer than UpsideDownHeldBytes stops it.
std::unique_ptr<StreamRestyler> MakeUpsideDownRestyler();

/// A character and what upside-down writes for it.
struct TurnedForm {
  char32_t from;
  char32_t to;
  /// A pair of ordinary characters by typographic convention, not by their Unicode names.
  bool conventional;
};

/// Every character upside-down turns, in code order.
std::span<const TurnedForm> TurnedForms();

/// What upside-down writes for `point`: its turned form, or itself.
char32_t TurnCodePoint(char32_t point);

}  // namespace quillora::styles
