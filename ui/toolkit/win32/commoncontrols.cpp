#include "ui/toolkit/win32/commoncontrols.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the theme and shell headers build on its types.
#include <shlwapi.h>
#include <uxtheme.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace quillora::toolkit::win32 {

namespace {

// The major version of the common-controls assembly that this process's manifest bound
// comctl32.dll to; 0 when nothing redirects it (the system's version 5 then serves).
unsigned BoundCommonControlsVersion() {
  ACTCTX_SECTION_KEYED_DATA found{};
  found.cbSize = sizeof(found);
  if (!::FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                  ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                  &found)) {
    return 0;
  }
  unsigned major = 0;
  DWORD index = found.ulAssemblyRosterIndex;
  SIZE_T needed = 0;
  ::QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext, nullptr,
                 0, &needed);
  std::vector<unsigned char> buffer(needed);
  if (needed >= sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION) &&
      ::QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                     buffer.data(), buffer.size(), &needed)) {
    const auto* assembly =
        reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(buffer.data());
    if (assembly->lpAssemblyEncodedAssemblyIdentity != nullptr) {
      const std::wstring_view identity(assembly->lpAssemblyEncodedAssemblyIdentity);
      constexpr std::wstring_view Key = L"version=\"";
      const std::size_t at = identity.find(Key);
      for (std::size_t i = at == std::wstring_view::npos ? identity.size() : at + Key.size();
           i < identity.size() && identity[i] >= L'0' && identity[i] <= L'9' && major < 1000; ++i) {
        major = major * 10 + static_cast<unsigned>(identity[i] - L'0');
      }
    }
  }
  ::ReleaseActCtx(found.hActCtx);
  return major;
}

// The version the loaded common controls report. Not enough alone: some builds of the
// version-6 assembly report 5.81.
unsigned ReportedCommonControlsVersion() {
  HMODULE commonControls = ::GetModuleHandleW(L"comctl32.dll");
  if (commonControls == nullptr) return 0;
  auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(
      reinterpret_cast<void*>(::GetProcAddress(commonControls, "DllGetVersion")));
  DLLVERSIONINFO version{};
  version.cbSize = sizeof(version);
  if (getVersion == nullptr || FAILED(getVersion(&version))) return 0;
  return version.dwMajorVersion;
}

}  // namespace

bool VisualStylesActive() {
  return ::IsThemeActive() && ::IsAppThemed() &&
         std::max(BoundCommonControlsVersion(), ReportedCommonControlsVersion()) >= 6;
}

}  // namespace quillora::toolkit::win32
