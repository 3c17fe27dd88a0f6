#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "alphabets/alphabetlist.h"
#include "alphabets/filelayer.h"
#include "alphabets/lineendscan.h"
#include "alphabets/templatefile.h"
#include "alphabets/templateformat.h"

namespace quillora {

/// Whether the reader draws the file through its block buffer or reads it straight.
enum class BlockMode {
  WithBlock,
  /// The way the reader works when the block's memory cannot be had; the results are the same.
  WithoutBlock,
};

struct ReaderOptions {
  BlockMode blockMode = BlockMode::WithBlock;
  /// Longest line, in code units, the reader may gather; a longer one fails as if memory had
  /// run out. Only tests lower it.
  std::size_t lineUnitLimit = std::numeric_limits<std::size_t>::max();
  /// Bytes read at most from the start of the file; reading ends there as at the end of the
  /// file. Only tests lower it.
  std::uint64_t byteBudget = TemplateByteBudget;
  /// Lines a template loader keeps at most. Only tests lower it.
  std::size_t lineBudget = TemplateLineBudget;
  /// How the reader looks for line ends; tests and benchmarks force each way.
  LineScan lineScan = ChooseLineScan();
};

/// Reads a file as UTF-16 little-endian code units and splits it into lines ended by 000A,
/// 000D, 000D 000A or 0000. Units are taken as they come: unpaired surrogates, a byte-order
/// mark in the middle and the like pass through unchanged.
class Utf16TextReader {
 public:
  /// The unit the reader's loads are made of; a load brings LoadSize bytes, all but the last
  /// from an offset that is a multiple of it, so a code unit never spans two loads.
  static constexpr std::int32_t BlockSize = 4096;
  static constexpr std::int32_t LoadSize = 16 * BlockSize;
  /// What NextLines reads at once past the first load, straight into the list.
  static constexpr std::int32_t ReadSize = 16 * LoadSize;
  /// What NextLines needs of a list beyond the file's units and lines: a zeroed tail of
  /// units, and room for entries written ahead of the ones kept.
  static constexpr std::size_t SplitUnitSlack = LineEndGroup + 16;
  static constexpr std::size_t SplitLineSlack = LineEndGroup + 8;

  Utf16TextReader() = default;
  ~Utf16TextReader();
  Utf16TextReader(Utf16TextReader&& other) noexcept;
  Utf16TextReader& operator=(Utf16TextReader&& other) noexcept;
  Utf16TextReader(const Utf16TextReader&) = delete;
  Utf16TextReader& operator=(const Utf16TextReader&) = delete;

  /// Opens an existing regular file for reading; false when it cannot be opened, with the
  /// reason in OpenFailure(). A reader that is already open is closed first.
  bool OpenForReading(const std::filesystem::path& path, const ReaderOptions& options = {});
  /// Takes over `file`, opened by TemplateFile::Open, and reads it from its start; false, with
  /// the file's failure in OpenFailure(), when it is not open.
  bool OpenForReading(TemplateFile file, const ReaderOptions& options = {});
  /// Why the last OpenForReading failed, one line for messages; empty after a success.
  const std::string& OpenFailure() const { return openFailure; }
  bool IsOpen() const { return fileHandle.Valid(); }
  /// How many bytes the reader takes from the file at most: its size at opening, within the
  /// byte budget.
  std::uint64_t BytesToRead() const { return bytesToRead; }
  /// True when the file was longer at opening than the byte budget lets the reader read.
  bool CutByBudget() const { return cutByBudget; }
  /// True when the last line ended because the bytes ran out rather than at a line end.
  bool LastLineRanOut() const { return lastLineRanOut; }

  /// Consumes up to 2 bytes, low byte first; missing bytes read as 0.
  char16_t ReadUnit();
  /// True when no byte remains; consumes nothing. A failed read counts as the end.
  bool AtEnd();
  /// Consumes one line and its line end and stores the line in `line`, without the line end.
  /// False when the line's memory could not be had; the reader's position is then undefined
  /// and only Close is useful.
  bool NextLine(std::u16string& line);
  /// NextLine that appends the line to `list`; on false `list` is as it was.
  bool NextLine(AlphabetList& list);
  /// Appends lines to `list` while bytes remain, at most `count` of them: the same as calling
  /// AtEnd and NextLine in turn. With the block, the rest of the file goes straight into the
  /// list's storage and each line stays where it stands; what follows the last line taken is
  /// left to be read on. False when a line's memory could not be had.
  bool NextLines(AlphabetList& list, std::size_t count);
  /// Releases the buffers and closes the file. Safe to call when not open.
  void Close();

 private:
  std::int32_t TakeBytes(unsigned char* destination, std::int32_t n);
  void PutBack(std::int32_t k);
  std::int32_t Load();
  std::int32_t ReadStraight(unsigned char* destination, std::int32_t n);
  void ConsumeLineFeedAfterCr();
  template <typename Line>
  bool GatherLine(Line& line);
  template <typename Line>
  bool ReadLineStraight(Line& line);
  bool CanSplitInPlace() const;
  template <LineScan Scan>
  std::size_t SplitInPlace(AlphabetList& list, std::size_t count);

  static constexpr std::int32_t BlockPadding = 16;
  void MoveFrom(Utf16TextReader& other) noexcept;

  file::Handle fileHandle;
  std::unique_ptr<unsigned char[]> blockBuffer;
  std::int32_t remaining = 0;
  std::int32_t filled = 0;

  // Bytes the reader may still take from the file: the size at opening, within the budget, less
  // what it read. A file that grows meanwhile ends where it ended when opened.
  std::int64_t unread = 0;
  std::uint64_t bytesToRead = 0;
  bool cutByBudget = false;
  bool lastLineRanOut = false;
  std::string openFailure;
  std::size_t lineUnitLimit = std::numeric_limits<std::size_t>::max();
  LineScan lineScan = ChooseLineScan();
};

}  // namespace quillora
