/*
 * Puts a C interface over the restylers: text goes in as UTF-8 or UTF-16 and comes out in another
 * lettering, or back in plain letters. Each constructor checks its arguments and fills a Recipe;
 * Made prepares it and shares it, unchanged from then on, with the restyler handle and the streams
 * made from it. A restyle call or a new stream asks the recipe for a fresh StreamRestyler, so
 * handles hold no text state while streams do. Failures travel as a status plus an optional
 * quillora_error, and a warning may fill the message while the status stays QUILLORA_OK.
 */
#include "capi/quillora.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "alphabets/alphabetlist.h"
#include "alphabets/builtinalphabets.h"
#include "alphabets/builtinnames.h"
#include "alphabets/loadalphabets.h"
#include "engine/applyalphabet.h"
#include "quillora/version.h"
#include "styles/combined.h"
#include "styles/plain.h"
#include "styles/streamrestyler.h"
#include "styles/styles.h"
#include "text/utf16.h"
#include "text/utf8codec.h"

namespace {

namespace styles = quillora::styles;
namespace text = quillora::text;

using quillora::BuiltInNames;

// CheckFlags refuses bits outside this mask, so a new flag has to be added here before any
// constructor accepts it.
constexpr unsigned KnownFlags = QUILLORA_IGNORE_CASE | QUILLORA_PLAIN;

// Where upside-down keeps the part of a long line it does not hold: memory, since the library
// writes no file.
class MemorySpill final : public styles::LineSpill {
 public:
  // Writes may land past the end: resize fills the gap with zero bytes. With 4 bytes kept, writing
  // 3 at offset 6 grows the string to 9 and leaves bytes 4 and 5 zero.
  bool WriteAt(std::uint64_t offset, const char* bytes, std::size_t count) override {
    const auto at = static_cast<std::size_t>(offset);
    if (at + count > kept.size()) kept.resize(at + count);
    std::memcpy(kept.data() + at, bytes, count);
    return true;
  }
  // A range that runs past what was written gives false and leaves `bytes` as it was; there are no
  // partial reads.
  bool ReadAt(std::uint64_t offset, char* bytes, std::size_t count) override {
    const auto at = static_cast<std::size_t>(offset);
    if (at + count > kept.size()) return false;
    std::memcpy(bytes, kept.data() + at, count);
    return true;
  }
  // Goes to `emitted`, not to the caller's buffer, because this may run in the middle of a Restyle
  // whose output room is bounded. Spilled::Order collects it after the call.
  void Emit(const char* bytes, std::size_t count) override { emitted.append(bytes, count); }

  // The spilled line by offset. Nothing here shrinks it, so it stays as large as the furthest
  // write.
  std::string kept;
  // What the line put out ahead of what the current call returns.
  std::string emitted;
};

// Upside-down, whose long line comes out whole when it ends, past any call's bound: what does
// not fit in a call's room waits here, in order, ahead of what later calls write.
class Spilled final : public styles::StreamRestyler {
 public:
  // `make` runs during construction and gets a reference to this object's own spill, which the
  // restyler it returns writes to.
  template <typename Make>
  explicit Spilled(Make make) : inner(make(spill)) {}

  // The inner bound holds unchanged although more may come out in total: Order hands back no more
  // than this and keeps the rest waiting.
  std::size_t MaxOutputBytes(std::size_t count) const override {
    return inner->MaxOutputBytes(count);
  }
  std::size_t Restyle(const char* in, std::size_t count, char* out) override {
    return Order(inner->Restyle(in, count, out), out, MaxOutputBytes(count));
  }
  // Only MaxOutputBytes(0) bytes can come out here, so a long last line may still be waiting
  // afterwards. Whoever calls Finish has to drain it with Take.
  std::size_t Finish(char* out) override {
    return Order(inner->Finish(out), out, MaxOutputBytes(0));
  }

  std::size_t Pending() const { return waiting.size(); }
  // Moves the oldest waiting bytes out, at most `room` of them, and keeps the rest in order for
  // the next call.
  std::size_t Take(char* out, std::size_t room) {
    const std::size_t count = std::min(room, waiting.size());
    std::memcpy(out, waiting.data(), count);
    waiting.erase(0, count);
    return count;
  }

 private:
  // Puts one call's output in its true order: what already waited, then what the inner restyler
  // emitted, then the `written` bytes it left in `out`. With "ab" waiting, "cd" emitted, "ef" in
  // `out` and room for 4, the caller gets "abcd" and "ef" waits.
  std::size_t Order(std::size_t written, char* out, std::size_t room) {
    // Callers ask this wrapper for Failed and the error position, not the inner restyler, so its
    // state is copied over. The second test keeps an error already recorded.
    if (inner->Failed() && !Failed()) Fail(inner->ErrorOffset(), inner->ErrorByte());
    loneSurrogates = inner->LoneSurrogates();
    // With nothing ahead of them, the bytes already in `out` are where they belong, and no copy is
    // made.
    if (waiting.empty() && spill.emitted.empty()) return written;
    waiting += spill.emitted;
    spill.emitted.clear();
    // `out` has to be saved here before Take, which writes over it.
    waiting.append(out, written);
    return Take(out, room);
  }

  // Declared before `inner` so that it exists when the constructor passes it to `make`, and is
  // destroyed only after the restyler that uses it.
  MemorySpill spill;
  std::unique_ptr<styles::StreamRestyler> inner;
  // Output owed to the caller, oldest first.
  std::string waiting;
};

// What a restyler is made of, shared by the restyler and every stream made from it, so that a
// stream outlives the restyler it came from.
struct Recipe {
  // Decides which fields count and how Make works: ReadBack goes through readBackMaker,
  // upside-down as the only style is made directly, and the rest go through `maker`.
  enum class Kind { Styles, ReadBack, StyleText, Alphabet, Plain };
  Kind kind = Kind::Styles;
  // Used by Styles and ReadBack, in the order the names were given, without duplicates.
  std::vector<const styles::Style*> named;
  styles::CustomStyle custom;
  // Alphabet: the alphabet and its compiled mapping. Plain: the alphabet, where one is given.
  std::u16string alphabet;
  // Kept apart from `alphabet` because an empty string could not tell "none given" from an
  // alphabet that is empty.
  bool haveAlphabet = false;
  quillora::CompiledAlphabet compiled;
  // Plain: a template's alphabets, which the way back knows beside the built-in ones.
  quillora::AlphabetList templateList;
  // Views only: the text they look at has to live as long as the recipe, which is why a template's
  // alphabets are kept in templateList.
  std::vector<std::u16string_view> known;
  // Asked only for its bounds, which do not change as it restyles.
  std::unique_ptr<styles::StreamRestyler> prototype;
  // Restylers are made per text here: what is constant for them is built once, by Prepare, and
  // shared by the calls and streams on any thread. Empty for the kinds made whole each time.
  styles::StreamRestylerMaker maker;
  // ReadBack: the same, for a restyler that may keep a long line in a spill of its own.
  std::function<std::unique_ptr<styles::StreamRestyler>(styles::LineSpill*)> readBackMaker;

  bool UpsideDown() const {
    return kind == Kind::Styles && named.size() == 1 &&
           named[0]->kind == styles::StyleKind::UpsideDown;
  }

  // Runs once, after the fields for `kind` are filled and before the recipe is shared as const.
  // Make depends on the makers set here.
  void Prepare() {
    switch (kind) {
      case Kind::Styles:
        // A letter set's tables are built once in the process: bindings make restylers by name
        // again and again.
        if (!UpsideDown()) maker = styles::CombinedRestylerMaker(named, styles::TableUse::Shared);
        break;
      case Kind::StyleText:
        maker = custom.RestylerMaker();
        break;
      case Kind::Alphabet:
        maker = styles::StreamRestylerMakerFor(compiled, alphabet.size(), false);
        break;
      case Kind::ReadBack:
        readBackMaker = styles::ReadBackRestylerMaker(named);
        break;
      case Kind::Plain:
        // The way back may have no alphabet of its own; it then gets an empty optional and works
        // from `known` alone.
        maker = styles::PlainRestylerMaker(
            haveAlphabet ? std::optional<std::u16string_view>(alphabet) : std::nullopt, known,
            false);
        break;
    }
    // Has to come last, since Make calls the maker chosen above.
    prototype = Make();
  }

  // Gives a restyler with state of its own on each call, so one recipe can serve several texts and
  // streams at once. The kinds that may hold back a long line come wrapped in Spilled, which
  // RunWhole, Pending and quillora_stream_take look for.
  std::unique_ptr<styles::StreamRestyler> Make() const {
    switch (kind) {
      case Kind::Styles:
        if (UpsideDown()) {
          return std::make_unique<Spilled>(
              [](styles::LineSpill& spill) { return styles::MakeUpsideDownRestyler(spill); });
        }
        return maker();
      case Kind::ReadBack:
        // The lambda, and the `this` it captures, is used only while Spilled is being constructed.
        return std::make_unique<Spilled>(
            [this](styles::LineSpill& spill) { return readBackMaker(&spill); });
      case Kind::StyleText:
      case Kind::Alphabet:
      case Kind::Plain:
        return maker();
    }
    // Reached only if `kind` holds a value outside the enum.
    return nullptr;
  }
};

}  // namespace

struct quillora_restyler {
  std::shared_ptr<const Recipe> recipe;
};

struct quillora_stream {
  // Keeps alive what the restyler may refer to after the quillora_restyler is freed. It stands
  // before `restyler` so that it is released after it.
  std::shared_ptr<const Recipe> recipe;
  std::unique_ptr<styles::StreamRestyler> restyler;
  // Set by quillora_stream_finish once its room check has passed; feed and finish then refuse the
  // stream, while pending and take still work.
  bool finished = false;
};

namespace {

// `error` is optional throughout, so each helper that writes to it tests for NULL first.
void Clear(quillora_error* error) {
  if (error == nullptr) return;
  error->status = QUILLORA_OK;
  error->offset = 0;
  error->needed = 0;
  error->message[0] = '\0';
}

// Copies `message` whole or cut before a character that does not fit.
void SetMessage(quillora_error* error, std::string_view message) {
  // Only the message is touched, never the status. That is how a warning can go with QUILLORA_OK.
  if (error == nullptr) return;
  std::size_t length = std::min(message.size(), std::size_t{QUILLORA_MESSAGE_SIZE - 1});
  // A byte of the form 10xxxxxx continues a character, so the cut moves back to the byte that
  // starts it. Were the field 8 bytes long, with a three-byte character at bytes 5 to 7, the
  // length would go from 7 to 6 to 5 and the whole character would be left out.
  if (length < message.size()) {
    while (length > 0 && (static_cast<unsigned char>(message[length]) & 0xC0) == 0x80) --length;
  }
  // snprintf, bounded by the field itself, also ends it.
  std::snprintf(error->message, sizeof error->message, "%.*s", static_cast<int>(length),
                message.data());
}

// Hands `status` back so that callers can fill the error and return in one statement, and does so
// even when `error` is NULL. `offset` counts units of the input, `needed` units of the output.
quillora_status Fail(quillora_error* error, quillora_status status, std::string_view message,
                     std::size_t offset = 0, std::size_t needed = 0) {
  if (error != nullptr) {
    error->status = status;
    error->offset = offset;
    error->needed = needed;
    SetMessage(error, message);
  }
  return status;
}

// `needed` carries the size as a number, so that a caller can make room and try again without
// reading the message.
quillora_status TooSmall(quillora_error* error, std::size_t needed) {
  return Fail(error, QUILLORA_BUFFER_TOO_SMALL,
              "the output needs " + std::to_string(needed) + " bytes", 0, needed);
}

std::string BadUtf8Message(std::uint64_t offset, unsigned char byte) {
  return "the text is not valid UTF-8: byte " + text::utf16::HexByte(byte) + " at offset " +
         std::to_string(offset);
}

quillora_status BadUtf8(quillora_error* error, std::uint64_t offset, unsigned char byte) {
  return Fail(error, QUILLORA_BAD_UTF8, BadUtf8Message(offset, byte),
              static_cast<std::size_t>(offset));
}

// Every entry runs through here: no exception leaves the library.
template <typename Body>
quillora_status Guard(quillora_error* error, Body&& body) noexcept {
  try {
    // Clearing comes before the body, so an error left by an earlier call never shows through, and
    // the body can rely on the status being QUILLORA_OK until it fails.
    Clear(error);
    return body();
  } catch (const std::bad_alloc&) {
    // The two catches for memory stand before std::exception because both types derive from it and
    // would otherwise be reported as a bad argument.
    return Fail(error, QUILLORA_OUT_OF_MEMORY, "out of memory");
  } catch (const std::length_error&) {
    // Strings throw this when asked for more than they can ever hold, as happens when Bound
    // answers a huge length with the largest size_t and a buffer of that size is requested.
    return Fail(error, QUILLORA_OUT_OF_MEMORY, "out of memory");
  } catch (const std::exception& e) {
    return Fail(error, QUILLORA_BAD_ARGUMENT, e.what());
  } catch (...) {
    return Fail(error, QUILLORA_BAD_ARGUMENT, "unexpected failure");
  }
}

// What the command line warns of once a text went through, where there is anything.
void Warn(quillora_error* error, const styles::StreamRestyler& restyler) {
  // Called after a text went through without error. It replaces the message only if there is
  // something to say, and leaves the status alone. Two lone surrogates give "2 lone surrogates
  // (half of...", one gives "1 lone surrogate (half of...".
  std::string warning;
  if (const std::uint64_t count = restyler.LoneSurrogates(); count > 0) {
    warning = std::to_string(count) + " lone surrogate" + (count == 1 ? "" : "s") +
              " (half of a character above U+FFFF) written as U+FFFD";
  }
  // Only the plain restyler counts ambiguous units, so the cast picks it out and gives null for
  // the others.
  if (const auto* plain = dynamic_cast<const styles::PlainStreamRestyler*>(&restyler)) {
    if (const std::uint64_t count = plain->Ambiguous(); count > 0) {
      if (!warning.empty()) warning += "; ";
      warning += std::to_string(count) + (count == 1 ? " unit stands" : " units stand") +
                 " for more than one letter and stayed as " + (count == 1 ? "it was" : "they were");
    }
  }
  if (!warning.empty()) SetMessage(error, "warning: " + warning);
}

// A bound that cannot overflow: lengths past any real text give the largest size.
std::size_t Bound(const styles::StreamRestyler& restyler, std::size_t length) {
  // The divisor leaves headroom for restylers that write several bytes for each byte read. Where
  // size_t has 64 bits, the limit is 2^58 - 1 bytes of input.
  constexpr std::size_t Largest = std::numeric_limits<std::size_t>::max() / 64;
  if (length > Largest) return std::numeric_limits<std::size_t>::max();
  // The second term is for what Finish writes after the last Restyle, since RunWhole puts both
  // into one buffer. An empty text therefore still needs twice MaxOutputBytes(0).
  return restyler.MaxOutputBytes(length) + restyler.MaxOutputBytes(0);
}

quillora_status Made(std::unique_ptr<Recipe> recipe, quillora_restyler** restyler,
                     quillora_error* error) {
  // Last step of every constructor. Prepare may throw, and at this point the caller's pointer is
  // still NULL and the recipe is still owned here.
  recipe->Prepare();
  auto made = std::make_unique<quillora_restyler>();
  // From here the recipe is const and shared, so nothing may change it any more. The handle
  // belongs to the caller until quillora_restyler_free.
  made->recipe = std::move(recipe);
  *restyler = made.release();
  // The status is still QUILLORA_OK here, even if a warning about a partly read template already
  // stands in the message.
  return error != nullptr ? error->status : QUILLORA_OK;
}

// `length` bytes of UTF-8 as UTF-16, or the error at the first bad byte.
std::optional<std::u16string> Decoded(const char* bytes, std::size_t length,
                                      quillora_error* error) {
  text::DecodedText decoded = text::DecodeUtf8(std::string_view(bytes, length));
  if (!decoded.ok) {
    // The error is filled in here; callers that get nullopt only have to return QUILLORA_BAD_UTF8.
    BadUtf8(error, decoded.errorOffset, decoded.errorByte);
    return std::nullopt;
  }
  return std::move(decoded.text);
}

// A name or path as the messages show it: UTF-8 whatever its bytes, a bad byte as U+FFFD.
std::string Shown(std::string_view given) {
  std::string shown;
  // Each pass copies the good part up to the next bad byte. For the bytes 'a', 0xFF, 'b' the first
  // pass adds "a" and U+FFFD and leaves "b", which decodes and ends the loop.
  while (!given.empty()) {
    const text::DecodedText decoded = text::DecodeUtf8(given);
    if (decoded.ok) return shown + std::string(given);
    const auto good = static_cast<std::size_t>(decoded.errorOffset);
    shown += given.substr(0, good);
    // U+FFFD in UTF-8.
    shown += "\xEF\xBF\xBD";
    // One more than the good part: the bad byte has to go too, or the next pass would stop at it
    // again without end.
    given.remove_prefix(good + 1);
  }
  return shown;
}

// Appended piece by piece: GCC 12 takes "'" + a string for an overlapping copy.
std::string Quote(std::string_view given) {
  std::string quoted = "'";
  quoted += Shown(given);
  quoted += '\'';
  return quoted;
}

quillora_status CheckFlags(unsigned flags, quillora_error* error) {
  // Unknown bits are refused rather than ignored, and before the known ones are weighed against
  // each other.
  if ((flags & ~KnownFlags) != 0) return Fail(error, QUILLORA_BAD_ARGUMENT, "unknown flags");
  if ((flags & QUILLORA_PLAIN) != 0 && (flags & QUILLORA_IGNORE_CASE) != 0) {
    return Fail(error, QUILLORA_BAD_COMBINATION,
                "ignore case cannot go with the way back to plain letters: it reads both cases");
  }
  return QUILLORA_OK;
}

// An alphabet restyler, or the way back through it with QUILLORA_PLAIN.
std::unique_ptr<Recipe> AlphabetRecipe(std::u16string_view alphabet, unsigned flags) {
  auto recipe = std::make_unique<Recipe>();
  // A copy, so that the recipe does not depend on a string that lives only as long as the
  // constructor's call.
  recipe->alphabet = alphabet;
  recipe->haveAlphabet = true;
  if ((flags & QUILLORA_PLAIN) != 0) {
    recipe->kind = Recipe::Kind::Plain;
    // The way back knows every built-in alphabet, not only the one asked for.
    recipe->known.assign(quillora::BuiltInAlphabets.begin(), quillora::BuiltInAlphabets.end());
  } else {
    recipe->kind = Recipe::Kind::Alphabet;
    // Compiled from the recipe's own copy, not from the parameter, whose text may be gone once the
    // constructor returns.
    recipe->compiled =
        quillora::CompiledAlphabet(recipe->alphabet, (flags & QUILLORA_IGNORE_CASE) != 0);
  }
  return recipe;
}

std::string NoStyle(const styles::StyleMatch& match, std::string_view name) {
  // Candidates mean that the name fits several styles, which is a different mistake from fitting
  // none, so they are reported first. Near misses are offered only when there are no candidates.
  if (!match.candidates.empty()) {
    std::string message = Quote(name);
    message += " is ambiguous: it could be ";
    message += styles::QuotedNames(match.candidates, " or ");
    return message;
  }
  std::string message = "no style is called ";
  message += Quote(name);
  if (!match.nearest.empty())
    message += "; did you mean " + styles::QuotedNames(match.nearest, " or ") + "?";
  return message;
}

// What the lists hand out, made once: the library's strings live as long as the process.
struct Lists {
  // The three style lists run parallel, one entry for each of styles::Styles() in its order; the
  // three alphabet lists do the same for the built-in alphabets.
  std::vector<std::string> styleNames;
  std::vector<std::string> styleSamples;
  std::vector<std::string> styleAliases;
  std::vector<std::string> alphabetNames;
  std::vector<std::string> alphabetLetters;
  std::vector<std::string> alphabetSamples;
};

const Lists& TheLists() {
  // Built on first use, and by one thread only, as the language promises for a local static. If
  // building throws, the next call tries again.
  static const Lists lists = [] {
    Lists made;
    for (const styles::Style& style : styles::Styles()) {
      made.styleNames.emplace_back(style.name);
      made.styleSamples.push_back(styles::StyleSample(style));
      made.styleAliases.emplace_back(style.aliases);
    }
    const std::u16string sample(styles::StyleSampleText.begin(), styles::StyleSampleText.end());
    for (std::size_t k = 0; k < quillora::BuiltInAlphabetCount; ++k) {
      made.alphabetNames.emplace_back(BuiltInNames[k]);
      made.alphabetLetters.push_back(text::EncodeUtf8(quillora::BuiltInAlphabets[k]));
      // The sample shows the alphabet itself applied to the common sample text, with case not
      // ignored.
      made.alphabetSamples.push_back(text::EncodeUtf8(
          quillora::CompiledAlphabet(quillora::BuiltInAlphabets[k], false).Apply(sample)));
    }
    return made;
  }();
  return lists;
}

const char* Entry(const std::vector<std::string>& list, std::size_t index) noexcept {
  try {
    // Past the end gives NULL instead of an error, so a caller can also walk a list until NULL
    // comes.
    return index < list.size() ? list[index].c_str() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

template <typename Pick>
const char* ListEntry(std::size_t index, Pick pick) noexcept {
  // The first call may have to build the lists and can run out of memory. The exception must not
  // cross into C, so it becomes NULL, just like an index out of range.
  try {
    return Entry(pick(TheLists()), index);
  } catch (...) {
    return nullptr;
  }
}

// The restylers copy from where an empty text points too: never from NULL.
const char* NotNull(const char* in) { return in != nullptr ? in : ""; }

// Bytes of outcome a restyler holds beyond what its calls returned.
std::size_t Pending(const styles::StreamRestyler& restyler) {
  // Only Spilled holds finished output back; for other restylers the answer is 0.
  const auto* spilled = dynamic_cast<const Spilled*>(&restyler);
  return spilled != nullptr ? spilled->Pending() : 0;
}

// One whole text through `restyler` into `out`, which has room for Bound: what waited too.
std::size_t RunWhole(styles::StreamRestyler& restyler, const char* in, std::size_t length,
                     char* out, std::size_t room) {
  std::size_t written = restyler.Restyle(NotNull(in), length, out);
  // After a bad byte there is nothing to finish: the count then covers only what came out before
  // it.
  if (!restyler.Failed()) written += restyler.Finish(out + written);
  // Has to follow Finish, since a long last line joins the waiting bytes only then. It takes no
  // more than the room that is left.
  if (auto* spilled = dynamic_cast<Spilled*>(&restyler)) {
    written += spilled->Take(out + written, room - written);
  }
  return written;
}

// One whole text as UTF-8 into a string of its own.
quillora_status Whole(const quillora_restyler* restyler, const char* in, std::size_t length,
                      std::string& out, quillora_error* error) {
  const std::unique_ptr<styles::StreamRestyler> running = restyler->recipe->Make();
  // The string is first made as large as the outcome could be, written in place, then cut to what
  // was really written.
  out.resize(Bound(*running, length));
  out.resize(RunWhole(*running, in, length, out.data(), out.size()));
  // On failure `out` still holds the part before the bad byte; callers go by the status and do not
  // hand it out.
  if (running->Failed()) return BadUtf8(error, running->ErrorOffset(), running->ErrorByte());
  Warn(error, *running);
  return QUILLORA_OK;
}

// `length` units of UTF-16 as UTF-8, or the error at the first lone surrogate.
std::optional<std::string> FromUtf16(const std::uint16_t* in, std::size_t length,
                                     quillora_error* error) {
  // The whole text is checked before any of it is converted. The units D83D DE00 are a pair and
  // are passed together, while D83D as the last unit, or DE00 with no high surrogate before it, is
  // an error.
  for (std::size_t k = 0; k < length; ++k) {
    const auto unit = static_cast<char16_t>(in[k]);
    if (text::utf16::IsHighSurrogate(unit) && k + 1 < length &&
        text::utf16::IsLowSurrogate(static_cast<char16_t>(in[k + 1]))) {
      // Steps over the low half, which the next round would otherwise take for a lone surrogate.
      ++k;
    } else if (text::utf16::IsSurrogate(unit)) {
      // The offset counts UTF-16 units, not bytes.
      Fail(error, QUILLORA_BAD_UTF16,
           "the text is not valid UTF-16: a lone surrogate " +
               text::utf16::HexCodePoint(static_cast<char32_t>(unit)) + " at unit " +
               std::to_string(k),
           k);
      return std::nullopt;
    }
  }
  std::u16string units(length, u'\0');
  // uint16_t and char16_t are distinct types, so the units are copied one by one rather than read
  // through a cast pointer.
  for (std::size_t k = 0; k < length; ++k) units[k] = static_cast<char16_t>(in[k]);
  return text::EncodeUtf8(units);
}

// The outcome in memory of quillora_free's, ended by a zero unit that *written leaves out.
template <typename Unit, typename Out>
quillora_status HandOver(const std::basic_string<Unit>& whole, Out** out, size_t* written,
                         quillora_error* error) {
  // malloc, because quillora_free calls std::free. The extra unit holds the closing zero and also
  // means that an empty outcome still gets a real block to point to.
  auto* copy = static_cast<Out*>(std::malloc((whole.size() + 1) * sizeof(Out)));
  if (copy == nullptr) return Fail(error, QUILLORA_OUT_OF_MEMORY, "out of memory");
  std::copy(whole.begin(), whole.end(), copy);
  copy[whole.size()] = Out{0};
  *out = copy;
  *written = whole.size();
  // By now a warning may stand in the message, but the status is still QUILLORA_OK.
  return error != nullptr ? error->status : QUILLORA_OK;
}

quillora_status WholeUtf16(const quillora_restyler* restyler, const std::uint16_t* in,
                           std::size_t length, std::u16string& out, quillora_error* error) {
  // The restylers read UTF-8 only, so the text is converted there and back. The error is already
  // filled in when this is empty.
  const std::optional<std::string> bytes = FromUtf16(in, length, error);
  if (!bytes) return QUILLORA_BAD_UTF16;
  std::string restyled;
  if (const quillora_status status = Whole(restyler, bytes->data(), bytes->size(), restyled, error);
      status != QUILLORA_OK) {
    return status;
  }
  // The restylers write valid UTF-8 only.
  out = text::DecodeUtf8(restyled).text;
  return QUILLORA_OK;
}

// Styles by name, to restyle with or to read back.
quillora_status NewStyle(const char* names, Recipe::Kind kind, quillora_restyler** restyler,
                         quillora_error* error) {
  return Guard(error, [&] {
    if (names == nullptr || restyler == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no style names or no place for the restyler");
    }
    *restyler = nullptr;
    // The caller's pointer is NULL from here until Made stores a handle, so each failure below
    // leaves NULL behind.
    auto recipe = std::make_unique<Recipe>();
    recipe->kind = kind;
    const std::string_view all(names);
    // Splits at commas. For "ab,cd" the first comma is at 2 and gives "ab"; then start is 3, no
    // comma is found, and substr cuts the oversized count to the end, giving "cd". An empty part
    // between two commas is looked up like any other name.
    for (std::size_t start = 0;;) {
      const std::size_t comma = all.find(',', start);
      const std::string_view name = all.substr(start, comma - start);
      const styles::StyleMatch match = styles::LookUpStyle(name);
      if (match.style == nullptr) return Fail(error, QUILLORA_UNKNOWN_STYLE, NoStyle(match, name));
      // Compares styles, not spellings, so a style named twice, even in two ways, counts once and
      // does not disturb the combination check below.
      if (std::ranges::find(recipe->named, match.style) == recipe->named.end()) {
        recipe->named.push_back(match.style);
      }
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    // An empty reason means that the styles go together. Reading back is held to the same rule as
    // restyling.
    if (const std::string why = styles::CombinationError(recipe->named); !why.empty()) {
      return Fail(error, QUILLORA_BAD_COMBINATION, why);
    }
    return Made(std::move(recipe), restyler, error);
  });
}

}  // namespace

extern "C" {

const char* quillora_version(void) { return quillora::Version; }

// For memory from the _alloc calls only. Restylers and streams are made with new and have free
// functions of their own. NULL does nothing.
void quillora_free(void* pointer) { std::free(pointer); }

size_t quillora_style_count(void) { return styles::Styles().size(); }

const char* quillora_style_name(size_t index) {
  // The lambda returns a reference, so the pointer given out looks into the process-long lists and
  // not into a copy that dies with the call.
  return ListEntry(
      index, [](const Lists& lists) -> auto& { return lists.styleNames; });
}

const char* quillora_style_sample(size_t index) {
  return ListEntry(
      index, [](const Lists& lists) -> auto& { return lists.styleSamples; });
}

const char* quillora_style_kind(size_t index) {
  const std::span<const styles::Style> all = styles::Styles();
  if (index >= all.size()) return nullptr;
  switch (all[index].kind) {
    // String literals live as long as the process, so the kinds need no list of their own.
    case styles::StyleKind::Letters:
      return "letter set";
    case styles::StyleKind::Marks:
      return "mark";
    case styles::StyleKind::UpsideDown:
      return "alone";
  }
  return nullptr;
}

const char* quillora_style_aliases(size_t index) {
  return ListEntry(
      index, [](const Lists& lists) -> auto& { return lists.styleAliases; });
}

size_t quillora_alphabet_count(void) { return quillora::BuiltInAlphabetCount; }

const char* quillora_alphabet_name(size_t index) {
  // Given out directly as a C string, so every entry of BuiltInNames has to be followed by a zero
  // byte.
  return index < BuiltInNames.size() ? BuiltInNames[index].data() : nullptr;
}

const char* quillora_alphabet_letters(size_t index) {
  return ListEntry(
      index, [](const Lists& lists) -> auto& { return lists.alphabetLetters; });
}

const char* quillora_alphabet_sample(size_t index) {
  return ListEntry(
      index, [](const Lists& lists) -> auto& { return lists.alphabetSamples; });
}

quillora_status quillora_restyler_new_style(const char* names, quillora_restyler** restyler,
                                            quillora_error* error) {
  return NewStyle(names, Recipe::Kind::Styles, restyler, error);
}

quillora_status quillora_restyler_new_style_plain(const char* names, quillora_restyler** restyler,
                                                  quillora_error* error) {
  return NewStyle(names, Recipe::Kind::ReadBack, restyler, error);
}

quillora_status quillora_restyler_new_style_text(const char* text, size_t length,
                                                 quillora_restyler** restyler,
                                                 quillora_error* error) {
  return Guard(error, [&] {
    // NULL text is accepted with length 0 and counts as an empty text.
    if ((text == nullptr && length > 0) || restyler == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no text or no place for the restyler");
    }
    *restyler = nullptr;
    const std::optional<std::u16string> units = Decoded(text, length, error);
    if (!units) return QUILLORA_BAD_UTF8;
    std::string why;
    // On refusal the optional is empty and `why` holds the reason, which becomes the message.
    std::optional<styles::CustomStyle> style = styles::StyleFromText(*units, why);
    if (!style) return Fail(error, QUILLORA_BAD_ARGUMENT, why);
    auto recipe = std::make_unique<Recipe>();
    recipe->kind = Recipe::Kind::StyleText;
    recipe->custom = *style;
    return Made(std::move(recipe), restyler, error);
  });
}

quillora_status quillora_restyler_new_builtin(const char* alphabet, unsigned flags,
                                              quillora_restyler** restyler, quillora_error* error) {
  return Guard(error, [&] {
    // NULL as the alphabet has a meaning only with QUILLORA_PLAIN: reading back through all
    // built-in alphabets with none preferred.
    if (restyler == nullptr || (alphabet == nullptr && (flags & QUILLORA_PLAIN) == 0)) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no alphabet or no place for the restyler");
    }
    *restyler = nullptr;
    if (const quillora_status status = CheckFlags(flags, error); status != QUILLORA_OK) {
      return status;
    }
    if (alphabet == nullptr) {
      // haveAlphabet stays false here, which Prepare passes on as "no alphabet given".
      auto recipe = std::make_unique<Recipe>();
      recipe->kind = Recipe::Kind::Plain;
      recipe->known.assign(quillora::BuiltInAlphabets.begin(), quillora::BuiltInAlphabets.end());
      return Made(std::move(recipe), restyler, error);
    }
    const std::string_view given(alphabet);
    std::optional<std::size_t> index;
    // Names are tried before numbers, so a name made only of digits would win over the number.
    if (const auto* named = std::ranges::find(BuiltInNames, given); named != BuiltInNames.end()) {
      index = static_cast<std::size_t>(named - BuiltInNames.begin());
    } else if (!given.empty() &&
               std::ranges::all_of(given, [](char c) { return c >= '0' && c <= '9'; })) {
      std::size_t number = 0;
      // Saturates: any number this large is out of range anyway.
      for (const char c : given) {
        // Growth stops once the number passes 100000000, so the largest value it can reach is
        // 1000000009, which fits in 32 bits.
        number = number > 100000000 ? number : number * 10 + static_cast<std::size_t>(c - '0');
      }
      // Numbers count from 1. "007" gives 7 and so index 6, while "0" is refused here.
      if (number < 1 || number > quillora::BuiltInAlphabetCount) {
        return Fail(error, QUILLORA_UNKNOWN_ALPHABET,
                    "there is no alphabet " + std::string(given) + ": the built-in table holds " +
                        std::to_string(quillora::BuiltInAlphabetCount) + " alphabets, 1 to " +
                        std::to_string(quillora::BuiltInAlphabetCount));
      }
      index = number - 1;
    } else {
      std::string message = Quote(given);
      message += " is neither the number nor the name of a built-in alphabet";
      return Fail(error, QUILLORA_UNKNOWN_ALPHABET, message);
    }
    return Made(AlphabetRecipe(quillora::BuiltInAlphabets[*index], flags), restyler, error);
  });
}

quillora_status quillora_restyler_new_alphabet(const char* text, size_t length, unsigned flags,
                                               quillora_restyler** restyler,
                                               quillora_error* error) {
  return Guard(error, [&] {
    if ((text == nullptr && length > 0) || restyler == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no alphabet or no place for the restyler");
    }
    *restyler = nullptr;
    if (const quillora_status status = CheckFlags(flags, error); status != QUILLORA_OK) {
      return status;
    }
    // Decoded into units of its own, so the caller's text is not needed after this call.
    const std::optional<std::u16string> units = Decoded(text, length, error);
    if (!units) return QUILLORA_BAD_UTF8;
    return Made(AlphabetRecipe(*units, flags), restyler, error);
  });
}

quillora_status quillora_restyler_new_template(const char* path, size_t number, unsigned flags,
                                               quillora_restyler** restyler,
                                               quillora_error* error) {
  return Guard(error, [&] {
    if (path == nullptr || restyler == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no template or no place for the restyler");
    }
    *restyler = nullptr;
    if (const quillora_status status = CheckFlags(flags, error); status != QUILLORA_OK) {
      return status;
    }
    const bool plain = (flags & QUILLORA_PLAIN) != 0;
    quillora::LoadedAlphabets loaded = quillora::LoadAlphabets(std::filesystem::path(path));
    // The source is BuiltIn when the template could not be opened. Here that is an error rather
    // than a fallback, since the caller asked for this file.
    if (loaded.source == quillora::AlphabetSource::BuiltIn) {
      return Fail(error, QUILLORA_TEMPLATE_ERROR,
                  "cannot open template " + Shown(path) + ": " + loaded.openFailure);
    }
    const std::size_t count = loaded.alphabets.size();
    // Numbers count from 1, and 0 means "no particular alphabet", which only the way back allows.
    // With 3 alphabets in the file, 1 to 3 pass and 4 is refused; an empty file passes only with 0
    // and QUILLORA_PLAIN.
    if ((number == 0 && !plain) || number > count) {
      return Fail(
          error, QUILLORA_UNKNOWN_ALPHABET,
          "there is no alphabet " + std::to_string(number) + ": " + Shown(path) +
              (count == 0 ? std::string(" holds no alphabets")
                          : " holds " + std::to_string(count) + " alphabet" +
                                (count == 1 ? "" : "s") + ", 1 to " + std::to_string(count)));
    }
    // A template read in part is still used. The warning goes in after the checks above, and Made
    // leaves the message alone, so the caller sees it next to QUILLORA_OK.
    if (!loaded.Complete()) {
      SetMessage(error, "warning: " + Shown(path) + " was read only in part (" +
                            quillora::DescribeShortfall(loaded.shortfall) + "); using the " +
                            std::to_string(count) + " alphabets before that point");
    }
    // The check above has ruled out 0 for this case, so number - 1 is a valid index.
    if (!plain) return Made(AlphabetRecipe(loaded.alphabets[number - 1], flags), restyler, error);
    auto recipe = std::make_unique<Recipe>();
    recipe->kind = Recipe::Kind::Plain;
    if (number > 0) {
      // Copied before the list is moved away below.
      recipe->alphabet = loaded.alphabets[number - 1];
      recipe->haveAlphabet = true;
    }
    recipe->templateList = std::move(loaded.alphabets);
    recipe->known.assign(quillora::BuiltInAlphabets.begin(), quillora::BuiltInAlphabets.end());
    // The views are taken after the move, from the list that the recipe keeps, and not from
    // `loaded`, which ends with this call.
    recipe->known.insert(recipe->known.end(), recipe->templateList.begin(),
                         recipe->templateList.end());
    return Made(std::move(recipe), restyler, error);
  });
}

// Streams made from it go on working, since each holds the recipe too. NULL is accepted.
void quillora_restyler_free(quillora_restyler* restyler) { delete restyler; }

size_t quillora_restyle_bound(const quillora_restyler* restyler, size_t length) {
  // Asks the prototype, so that no restyler has to be made just for a size. NULL gives 0.
  return restyler == nullptr ? 0 : Bound(*restyler->recipe->prototype, length);
}

quillora_status quillora_restyle(const quillora_restyler* restyler, const char* in, size_t length,
                                 char* out, size_t out_size, size_t* written,
                                 quillora_error* error) {
  return Guard(error, [&] {
    if (restyler == nullptr || (in == nullptr && length > 0) || written == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no restyler, no text or no place for the size");
    }
    *written = 0;
    const std::unique_ptr<styles::StreamRestyler> running = restyler->recipe->Make();
    const std::size_t bound = Bound(*running, length);
    // With room for the worst case the outcome is written straight into the caller's buffer, with
    // no second copy.
    if (out != nullptr && out_size >= bound) {
      *written = RunWhole(*running, in, length, out, out_size);
      // *written already counts the bytes that came out before the bad one.
      if (running->Failed()) return BadUtf8(error, running->ErrorOffset(), running->ErrorByte());
      Warn(error, *running);
      return QUILLORA_OK;
    }
    // Too little room for the bound: the outcome itself may still fit.
    std::string whole(bound, '\0');
    whole.resize(RunWhole(*running, in, length, whole.data(), whole.size()));
    // The size reported here is exact, not the bound, so passing NULL for `out` asks for the size
    // needed. This comes before the test for bad UTF-8, so a text with a bad byte can first report
    // the size of the part before it.
    if (out == nullptr || whole.size() > out_size) return TooSmall(error, whole.size());
    std::memcpy(out, whole.data(), whole.size());
    *written = whole.size();
    if (running->Failed()) return BadUtf8(error, running->ErrorOffset(), running->ErrorByte());
    Warn(error, *running);
    return QUILLORA_OK;
  });
}

quillora_status quillora_restyle_alloc(const quillora_restyler* restyler, const char* in,
                                       size_t length, char** out, size_t* written,
                                       quillora_error* error) {
  return Guard(error, [&] {
    if (restyler == nullptr || (in == nullptr && length > 0) || out == nullptr ||
        written == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no restyler, no text or no place for the outcome");
    }
    *out = nullptr;
    *written = 0;
    std::string whole;
    if (const quillora_status status = Whole(restyler, in, length, whole, error);
        status != QUILLORA_OK) {
      return status;
    }
    // The caller owns *out and gives it back with quillora_free. On the failures above it stays
    // NULL.
    return HandOver(whole, out, written, error);
  });
}

size_t quillora_restyle_utf16_bound(const quillora_restyler* restyler, size_t length) {
  // A unit is at most three bytes of UTF-8, and each unit out takes at least one byte out.
  if (length > std::numeric_limits<std::size_t>::max() / 3) {
    return std::numeric_limits<std::size_t>::max();
  }
  return quillora_restyle_bound(restyler, 3 * length);
}

quillora_status quillora_restyle_utf16(const quillora_restyler* restyler, const uint16_t* in,
                                       size_t length, uint16_t* out, size_t out_size,
                                       size_t* written, quillora_error* error) {
  return Guard(error, [&] {
    if (restyler == nullptr || (in == nullptr && length > 0) || written == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no restyler, no text or no place for the size");
    }
    *written = 0;
    std::u16string whole;
    if (const quillora_status status = WholeUtf16(restyler, in, length, whole, error);
        status != QUILLORA_OK) {
      return status;
    }
    // Sizes are in UTF-16 units here, both out_size and the `needed` in the error. The whole
    // outcome is made first, so the size is exact and `out` is untouched when it does not fit.
    if (out == nullptr || whole.size() > out_size) {
      return Fail(error, QUILLORA_BUFFER_TOO_SMALL,
                  "the output needs " + std::to_string(whole.size()) + " code units", 0,
                  whole.size());
    }
    std::copy(whole.begin(), whole.end(), out);
    *written = whole.size();
    return error != nullptr ? error->status : QUILLORA_OK;
  });
}

quillora_status quillora_restyle_utf16_alloc(const quillora_restyler* restyler, const uint16_t* in,
                                             size_t length, uint16_t** out, size_t* written,
                                             quillora_error* error) {
  return Guard(error, [&] {
    if (restyler == nullptr || (in == nullptr && length > 0) || out == nullptr ||
        written == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no restyler, no text or no place for the outcome");
    }
    *out = nullptr;
    *written = 0;
    std::u16string whole;
    if (const quillora_status status = WholeUtf16(restyler, in, length, whole, error);
        status != QUILLORA_OK) {
      return status;
    }
    return HandOver(whole, out, written, error);
  });
}

quillora_status quillora_stream_new(const quillora_restyler* restyler, quillora_stream** stream,
                                    quillora_error* error) {
  return Guard(error, [&] {
    if (restyler == nullptr || stream == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no restyler or no place for the stream");
    }
    *stream = nullptr;
    auto made = std::make_unique<quillora_stream>();
    // Sharing the recipe, not the handle, lets the caller free the restyler while the stream is in
    // use.
    made->recipe = restyler->recipe;
    made->restyler = restyler->recipe->Make();
    *stream = made.release();
    return QUILLORA_OK;
  });
}

size_t quillora_stream_bound(const quillora_stream* stream, size_t length) {
  return stream == nullptr ? 0 : Bound(*stream->restyler, length);
}

quillora_status quillora_stream_feed(quillora_stream* stream, const char* in, size_t length,
                                     char* out, size_t out_size, size_t* written,
                                     quillora_error* error) {
  return Guard(error, [&] {
    if (stream == nullptr || (in == nullptr && length > 0) || written == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no stream, no text or no place for the size");
    }
    *written = 0;
    styles::StreamRestyler& running = *stream->restyler;
    if (stream->finished) return Fail(error, QUILLORA_BAD_ARGUMENT, "the stream has ended");
    // A stream does not recover from a bad byte: each later feed or finish reports the same one
    // again.
    if (running.Failed()) return BadUtf8(error, running.ErrorOffset(), running.ErrorByte());
    // Tested before anything is read, so a refused call changes nothing and can be repeated with
    // more room. The full bound is demanded, unlike in quillora_restyle, because the restyler
    // cannot go back once it has taken the bytes in.
    if (const std::size_t bound = Bound(running, length); out == nullptr || out_size < bound) {
      return TooSmall(error, bound);
    }
    *written = running.Restyle(NotNull(in), length, out);
    // What came before the bad byte is already in `out` and counted in *written.
    if (running.Failed()) return BadUtf8(error, running.ErrorOffset(), running.ErrorByte());
    return QUILLORA_OK;
  });
}

quillora_status quillora_stream_finish(quillora_stream* stream, char* out, size_t out_size,
                                       size_t* written, quillora_error* error) {
  return Guard(error, [&] {
    if (stream == nullptr || written == nullptr) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no stream or no place for the size");
    }
    *written = 0;
    styles::StreamRestyler& running = *stream->restyler;
    if (stream->finished) return Fail(error, QUILLORA_BAD_ARGUMENT, "the stream has ended");
    if (running.Failed()) return BadUtf8(error, running.ErrorOffset(), running.ErrorByte());
    // Comes before the stream is marked as ended, so too little room leaves it open for another
    // try.
    if (const std::size_t bound = Bound(running, 0); out == nullptr || out_size < bound) {
      return TooSmall(error, bound);
    }
    // Set before Finish runs, so a second finish is refused even if this one fails.
    stream->finished = true;
    *written = running.Finish(out);
    if (running.Failed()) return BadUtf8(error, running.ErrorOffset(), running.ErrorByte());
    // A stream warns only here, at its end, and not after each feed.
    Warn(error, running);
    return QUILLORA_OK;
  });
}

size_t quillora_stream_pending(const quillora_stream* stream) {
  // What is left over once a feed or finish has filled its room. After finish it should be drained
  // with quillora_stream_take until this is 0, or the end of a long line is lost when the stream
  // is freed.
  return stream == nullptr ? 0 : Pending(*stream->restyler);
}

quillora_status quillora_stream_take(quillora_stream* stream, char* out, size_t out_size,
                                     size_t* written, quillora_error* error) {
  return Guard(error, [&] {
    if (stream == nullptr || written == nullptr || (out == nullptr && out_size > 0)) {
      return Fail(error, QUILLORA_BAD_ARGUMENT, "no stream or no place for the outcome");
    }
    // Works after finish and after an error as well, since neither is tested. With 10 bytes
    // pending and room for 4, three calls give 4, 4 and 2; a stream that holds nothing back gives
    // 0.
    auto* spilled = dynamic_cast<Spilled*>(stream->restyler.get());
    *written = spilled != nullptr ? spilled->Take(out, out_size) : 0;
    return QUILLORA_OK;
  });
}

void quillora_stream_free(quillora_stream* stream) { delete stream; }

}  // extern "C"
