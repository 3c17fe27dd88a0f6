// What Explorer, the loader and the shell read from the two programs' resources.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quillora/version.h"

namespace quillora::testing {
namespace {

// Reads the resources of the two built programs from their files and checks the version block, the
// manifest and the icon groups. A table gives each program's path and expected description, and
// the version and manifest tests walk it; the icon test looks at the window program alone. Version
// data comes through the version API into a buffer, while manifest and icons come through a module
// loaded as data and are copied out as bytes.
struct Program {
  const char* name;
  const wchar_t* path;
  const wchar_t* description;
  bool window;
};

// The build gives POSIX paths, which Wine shows under Z:.
std::wstring WindowsPath(const char* path) {
  std::wstring wide = L"Z:";
  // /build/a.exe becomes Z:\build\a.exe. Each byte is widened by itself, which holds for ASCII
  // paths.
  for (const char* p = path; *p != '\0'; ++p) wide += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
  return wide;
}

const std::wstring WindowPath = WindowsPath(QUILLORA_WINDOW_PATH);
const std::wstring RestylePath = WindowsPath(QUILLORA_RESTYLE_PATH);

// The table keeps bare pointers into the two path strings, so they must be defined above it and
// stay unchanged.
const Program Programs[] = {
    {"quillora", WindowPath.c_str(), L"Quillora", true},
    {"quillora-restyle", RestylePath.c_str(), L"Quillora command line", false},
};

std::wstring Wide(const char* text) {
  return std::wstring(text, text + std::char_traits<char>::length(text));
}

// Looks in the string table for US English (0409) in Unicode (04B0, code page 1200). A missing
// value comes back empty and so fails the comparison in the test. The pointer found lies inside
// the block, hence the copy.
std::wstring StringValue(const std::vector<char>& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!::VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return {};
  return static_cast<const wchar_t*>(value);
}

TEST(ResourcesTest, VersionResourceNamesTheConfiguredVersionAndTheAuthors) {
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.name);
    const DWORD size = ::GetFileVersionInfoSizeW(program.path, nullptr);
    // A size of 0 means there is no version resource, so the test stops before reading an empty
    // buffer.
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(program.path, 0, size, block.data()));
    const std::wstring version = Wide(Version);
    EXPECT_EQ(StringValue(block, L"ProductVersion"), version);
    EXPECT_EQ(StringValue(block, L"FileVersion"), version);
    EXPECT_EQ(StringValue(block, L"ProductName"), L"Quillora");
    EXPECT_EQ(StringValue(block, L"CompanyName"), L"The Quillora authors");
    EXPECT_EQ(StringValue(block, L"LegalCopyright"), L"Copyright (c) 2026 The Quillora authors");
    EXPECT_EQ(StringValue(block, L"FileDescription"), program.description);
    EXPECT_EQ(StringValue(block, L"OriginalFilename"), Wide(program.name) + L".exe");

    // The numbers Explorer sorts by: the same version, and a fourth part of 0.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each 32-bit field packs two parts, the high word first: 1.2.3 is stored as 0x00010002 and
    // 0x00030000.
    const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwProductVersionMS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwProductVersionMS)) + L"." +
                                 std::to_wstring(HIWORD(fixed->dwProductVersionLS));
    EXPECT_EQ(numbers, version);
    EXPECT_EQ(LOWORD(fixed->dwProductVersionLS), 0);
    EXPECT_EQ(fixed->dwFileVersionMS, fixed->dwProductVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, fixed->dwProductVersionLS);
  }
}

// A program's resource, read without running it.
class ProgramResources {
 public:
  explicit ProgramResources(const wchar_t* path)
      : module(::LoadLibraryExW(path, nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ProgramResources() {
    if (module != nullptr) ::FreeLibrary(module);
  }
  // A copy would free the same module a second time.
  ProgramResources(const ProgramResources&) = delete;
  ProgramResources& operator=(const ProgramResources&) = delete;

  // Check this before calling Bytes: with a null module, FindResourceW searches the running test
  // program itself instead of failing.
  bool Loaded() const { return module != nullptr; }
  std::string Bytes(const wchar_t* type, int number) const {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(number), type);
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const char* data = static_cast<const char*>(::LockResource(loaded));
    // The size is passed explicitly because icon data contains zero bytes, at which a plain C
    // string would end. The copy stays valid after the module is freed.
    return data != nullptr ? std::string(data, ::SizeofResource(module, found)) : std::string();
  }

 private:
  HMODULE module;
};

TEST(ResourcesTest, ManifestAsksForWhatWindows10And11Offer) {
  // These are matched as exact substrings, so spacing and attribute order count. Those starting
  // with > leave out the opening tag's name and attributes.
  const char* const always[] = {
      R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      R"(>UTF-8</activeCodePage>)",
      R"(>PerMonitorV2</dpiAwareness>)",
      R"(>true/pm</dpiAware>)",
      // Paths past 260 characters, once the system allows them.
      R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>)",
  };
  for (const Program& program : Programs) {
    SCOPED_TRACE(program.name);
    const ProgramResources resources(program.path);
    ASSERT_TRUE(resources.Loaded());
    const std::string manifest = resources.Bytes(MAKEINTRESOURCEW(24), 1);
    ASSERT_FALSE(manifest.empty()) << "no manifest";
    for (const char* part : always) EXPECT_NE(manifest.find(part), std::string::npos) << part;
    // Comparing with the flag checks both ways: the window program must name the common controls
    // and the command line program must not.
    EXPECT_EQ(manifest.find(R"(name="Microsoft.Windows.Common-Controls")") != std::string::npos,
              program.window)
        << "the common controls are the window's";
  }
}

TEST(ResourcesTest, IconOneStaysOneSmallImageAndIconTwoHoldsTheLargerSizes) {
  const ProgramResources resources(WindowPath.c_str());
  ASSERT_TRUE(resources.Loaded());
  // A group: a header of three words, then 14 bytes per image: width, height, colours,
  // reserved, planes, bit count, size, image number.
  const auto sizes = [&](int group) {
    const std::string bytes = resources.Bytes(MAKEINTRESOURCEW(14), group);
    std::vector<std::pair<int, int>> found;  // (size, bits)
    // Starts after the 6-byte header and stops before an incomplete entry. Five images take 6 + 5
    // * 14 = 76 bytes, the last one starting at 62.
    for (std::size_t at = 6; at + 14 <= bytes.size(); at += 14) {
      // Without the cast, a byte of 128 or more would turn negative where char is signed.
      const int width = static_cast<unsigned char>(bytes[at]);
      // The bit count is a little-endian word at offset 6 of the entry: bytes 0x20 and 0x00 give
      // 32.
      const int bits = static_cast<unsigned char>(bytes[at + 6]) |
                       static_cast<unsigned char>(bytes[at + 7]) << 8;
      // A width of 256 does not fit in one byte, so the format stores it as 0.
      found.emplace_back(width == 0 ? 256 : width, bits);
    }
    return found;
  };
  EXPECT_EQ(sizes(1), (std::vector<std::pair<int, int>>{{16, 24}}));
  // Whole lists are compared, so an extra, missing or reordered image fails too.
  EXPECT_EQ(sizes(2),
            (std::vector<std::pair<int, int>>{{16, 32}, {24, 32}, {32, 32}, {48, 32}, {256, 32}}));
}

}  // namespace
}  // namespace quillora::testing
