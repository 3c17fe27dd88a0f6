#include "ui/toolkit/win32/accessibility.h"

#include <objbase.h>
// initguid.h first: this file holds the accessibility GUIDs it uses.
#include <initguid.h>
#include <oleacc.h>

#include <string>

#include "ui/toolkit/toolkit.h"
#include "ui/toolkit/win32/toolkitstate.h"

namespace quillora::toolkit::win32 {

namespace {

bool comStarted = false;
IAccPropServices* services = nullptr;  // null where the platform has no such service

}  // namespace

void StartAccessibility() {
  if (!comStarted) comStarted = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  if (comStarted && services == nullptr) {
    void* found = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                     IID_IAccPropServices, &found))) {
      services = static_cast<IAccPropServices*>(found);
    }
  }
}

void Annotate(HWND control, Annotation property, std::u16string_view text) {
  if (services == nullptr || control == nullptr) return;
  const std::wstring value = Wide(text);
  services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                           property == Annotation::Name ? PROPID_ACC_NAME : PROPID_ACC_DESCRIPTION,
                           value.c_str());
}

void ClearAnnotations(HWND control) {
  if (services == nullptr) return;
  const MSAAPROPID annotated[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
  services->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, annotated, 2);
}

void StopAccessibility() {
  if (services != nullptr) services->Release();
  services = nullptr;
  if (comStarted) ::CoUninitialize();
  comStarted = false;
}

}  // namespace quillora::toolkit::win32

namespace quillora::toolkit {

void SetAccessibleName(Control number, std::u16string_view name) {
  const win32::ChildControl* child = win32::Find(number);
  if (child != nullptr) win32::Annotate(child->window, win32::Annotation::Name, name);
}

}  // namespace quillora::toolkit
