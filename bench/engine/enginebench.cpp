#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "bench/common/ratioreporter.h"
#include "engine/applyalphabet.h"

namespace {

constexpr std::int64_t KB = 1024;
constexpr std::int64_t MB = 1024 * KB;

// Built-in-like: Greek, Cyrillic, Hebrew, symbols, a half-width katakana and three ASCII letters.
constexpr std::u16string_view Styled = u"αв¢∂єƒgнιנкℓмησρqяѕтυνωχｿz";
static_assert(Styled.size() == 26);

class Generator {
 public:
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }

 private:
  std::uint32_t state = 2463534242u;
};

// Prose-like text: lower-case words, capitals starting sentences and some names, digits,
// punctuation, line breaks, a few accented letters and now and then a run of CJK.
std::u16string MixedText(std::size_t bytes) {
  static constexpr std::u16string_view accented = u"éèüöñçåø";
  static constexpr std::u16string_view cjk = u"文字体様式書道漢語";
  static constexpr std::u16string_view punctuation = u",.;:!?";
  const std::size_t units = bytes / sizeof(char16_t);
  Generator random;
  std::u16string text;
  text.reserve(units + 32);
  bool sentenceStart = true;
  while (text.size() < units) {
    const std::uint32_t kind = random.Below(100);
    if (kind < 2) {
      for (std::uint32_t k = 0, n = 2 + random.Below(3); k < n; ++k) {
        text += cjk[random.Below(cjk.size())];
      }
    } else if (kind < 5) {
      for (std::uint32_t k = 0, n = 1 + random.Below(4); k < n; ++k) {
        text += static_cast<char16_t>(u'0' + random.Below(10));
      }
    } else {
      const std::uint32_t length = 1 + random.Below(9);
      for (std::uint32_t k = 0; k < length; ++k) {
        char16_t letter = static_cast<char16_t>(u'a' + random.Below(26));
        if (random.Below(60) == 0) letter = accented[random.Below(accented.size())];
        if (k == 0 && (sentenceStart || random.Below(12) == 0))
          letter = static_cast<char16_t>(letter - 32 * (letter <= u'z'));
        text += letter;
      }
      sentenceStart = false;
    }
    if (random.Below(8) == 0) {
      text += punctuation[random.Below(punctuation.size())];
      sentenceStart = text.back() != u',' && text.back() != u';';
    }
    text += random.Below(14) == 0 ? std::u16string_view(u"\r\n") : std::u16string_view(u" ");
  }
  text.resize(units);
  return text;
}

const std::u16string& Text(std::int64_t bytes) {
  static std::map<std::int64_t, std::u16string> texts;
  auto found = texts.find(bytes);
  if (found == texts.end())
    found = texts.emplace(bytes, MixedText(static_cast<std::size_t>(bytes))).first;
  return found->second;
}

// The styled alphabet repeated to 65,536 units: every unit of the text is then looked up.
const std::u16string& FullAlphabet() {
  static const std::u16string alphabet = [] {
    std::u16string units;
    while (units.size() < 65536) units += Styled;
    units.resize(65536);
    return units;
  }();
  return alphabet;
}

void SetBytes(benchmark::State& state, std::int64_t bytes) {
  state.SetBytesProcessed(state.iterations() * bytes);
}

using ApplyFunction = std::u16string (*)(std::u16string_view, std::u16string_view, bool);

// range(0) is ignoreCase, range(1) the text's size in bytes; each round makes a new string.
void ApplyToNewString(benchmark::State& state, ApplyFunction apply, std::u16string_view alphabet) {
  const bool ignoreCase = state.range(0) != 0;
  const std::u16string& text = Text(state.range(1));
  for (auto _ : state) {
    std::u16string outcome = apply(alphabet, text, ignoreCase);
    benchmark::DoNotOptimize(outcome.data());
  }
  SetBytes(state, state.range(1));
}

// As ApplyToNewString, but compiled once and written into one buffer kept between rounds.
void ApplyIntoBuffer(benchmark::State& state, std::u16string_view alphabet) {
  const bool ignoreCase = state.range(0) != 0;
  const std::u16string& text = Text(state.range(1));
  const quillora::CompiledAlphabet compiled(alphabet, ignoreCase);
  std::u16string out(text.size(), u'\0');
  for (auto _ : state) {
    compiled.Apply(text.data(), text.size(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(1));
}

void BM_ApplyAlphabet(benchmark::State& state) {
  ApplyToNewString(state, quillora::ApplyAlphabet, Styled);
}

void BM_StepByStep(benchmark::State& state) {
  ApplyToNewString(state, quillora::ApplyAlphabetStepByStep, Styled);
}

void BM_CompiledApplyInto(benchmark::State& state) { ApplyIntoBuffer(state, Styled); }

void BM_ApplyFullAlphabet(benchmark::State& state) {
  ApplyToNewString(state, quillora::ApplyAlphabet, FullAlphabet());
}

void BM_CompileFullAlphabet(benchmark::State& state) {
  const bool ignoreCase = state.range(0) != 0;
  for (auto _ : state) {
    const quillora::CompiledAlphabet compiled(FullAlphabet(), ignoreCase);
    benchmark::DoNotOptimize(compiled.Map(u'A'));
  }
}

void BM_FullAlphabetApplyInto(benchmark::State& state) { ApplyIntoBuffer(state, FullAlphabet()); }

void BM_Copy(benchmark::State& state) {
  const std::u16string& text = Text(state.range(0));
  std::u16string out(text.size(), u'\0');
  for (auto _ : state) {
    std::copy(text.begin(), text.end(), out.begin());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, state.range(0));
}

BENCHMARK(BM_ApplyAlphabet)->ArgsProduct({{0, 1}, {KB, MB, 16 * MB}});
BENCHMARK(BM_CompiledApplyInto)->ArgsProduct({{0, 1}, {KB, MB, 16 * MB}});
BENCHMARK(BM_StepByStep)->ArgsProduct({{0, 1}, {KB, MB}});
BENCHMARK(BM_StepByStep)->ArgsProduct({{0, 1}, {16 * MB}})->Iterations(2);
BENCHMARK(BM_ApplyFullAlphabet)->ArgsProduct({{0, 1}, {MB}});
BENCHMARK(BM_CompileFullAlphabet)->Arg(0)->Arg(1);
BENCHMARK(BM_FullAlphabetApplyInto)->ArgsProduct({{0, 1}, {MB}});
BENCHMARK(BM_Copy)->Arg(KB)->Arg(MB)->Arg(16 * MB);

std::string Name(const char* base, bool ignoreCase, std::int64_t bytes) {
  return std::string(base) + "/" + (ignoreCase ? "1" : "0") + "/" + std::to_string(bytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<quillora::bench::Ratio> ratios;
  for (bool ignoreCase : {false, true}) {
    const std::string flag = ignoreCase ? " (ignoreCase)" : "";
    for (auto [bytes, label, target] :
         {std::tuple{KB, "1 KB", 0.0}, std::tuple{MB, "1 MB", 50.0}}) {
      ratios.push_back({std::string("ApplyAlphabet vs step chain, ") + label + flag,
                        Name("BM_ApplyAlphabet", ignoreCase, bytes),
                        Name("BM_StepByStep", ignoreCase, bytes), target});
    }
    ratios.push_back({"ApplyAlphabet vs step chain, 16 MB" + flag,
                      Name("BM_ApplyAlphabet", ignoreCase, 16 * MB),
                      Name("BM_StepByStep", ignoreCase, 16 * MB) + "/iterations:2", 0});
    for (auto [bytes, label, target] :
         {std::tuple{MB, "1 MB", 0.0}, std::tuple{16 * MB, "16 MB", 0.25}}) {
      ratios.push_back({std::string("std::copy vs ApplyAlphabet (new string), ") + label + flag,
                        Name("BM_ApplyAlphabet", ignoreCase, bytes),
                        "BM_Copy/" + std::to_string(bytes), target});
      ratios.push_back({std::string("std::copy vs Apply into buffer, ") + label + flag,
                        Name("BM_CompiledApplyInto", ignoreCase, bytes),
                        "BM_Copy/" + std::to_string(bytes), target});
    }
    ratios.push_back({"65,536-unit vs 26-unit alphabet, 1 MB" + flag,
                      Name("BM_ApplyFullAlphabet", ignoreCase, MB),
                      Name("BM_ApplyAlphabet", ignoreCase, MB), 0.5});
  }
  return quillora::bench::RunAndPrintRatios(argc, argv, ratios);
}
