// unknwn.h (host target): IUnknown, the root of every COM interface src/ calls.
//
// Reference counting follows COM: AddRef and Release return the new count, and
// an object frees itself when Release brings the count to zero.
#pragma once

#include <windows.h>

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;  // E_NOINTERFACE when not offered
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;                                      // returns the new count
  virtual ULONG STDMETHODCALLTYPE Release() = 0;                                     // returns the new count

 protected:
  ~IUnknown() = default;  // objects end through Release, never through delete
};
using LPUNKNOWN = IUnknown*;
