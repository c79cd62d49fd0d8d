// The names of the results DirectDraw and COM calls give, for the lines a person reads: the
// Windows layer's messages, the Windows tests' reports, the Linux layer's tests. One table for
// both platforms; the system's headers on Windows name more results than our layer does, and
// those are named there too.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace plat {

struct NamedResult {
  HRESULT code;
  const char* name;
};

#define FFX_NAMED_RESULT(code) \
  NamedResult { static_cast<HRESULT>(code), #code }

// Where a DirectDraw result shares its value with a COM one (DDERR_GENERIC is E_FAIL), the
// DirectDraw name comes first: it is the one a caller of these layers meets.
inline constexpr NamedResult kResultNames[] = {
    FFX_NAMED_RESULT(DD_OK),
    FFX_NAMED_RESULT(DDERR_DCALREADYCREATED),
    FFX_NAMED_RESULT(DDERR_GENERIC),
    FFX_NAMED_RESULT(DDERR_INVALIDCAPS),
    FFX_NAMED_RESULT(DDERR_INVALIDDIRECTDRAWGUID),
    FFX_NAMED_RESULT(DDERR_INVALIDMODE),
    FFX_NAMED_RESULT(DDERR_INVALIDOBJECT),
    FFX_NAMED_RESULT(DDERR_INVALIDPARAMS),
    FFX_NAMED_RESULT(DDERR_NOCOOPERATIVELEVELSET),
    FFX_NAMED_RESULT(DDERR_NODC),
    FFX_NAMED_RESULT(DDERR_NOEXCLUSIVEMODE),
    FFX_NAMED_RESULT(DDERR_NOTFLIPPABLE),
    FFX_NAMED_RESULT(DDERR_NOTFOUND),
    FFX_NAMED_RESULT(DDERR_NOTLOCKED),
    FFX_NAMED_RESULT(DDERR_OUTOFMEMORY),
    FFX_NAMED_RESULT(DDERR_SURFACEBUSY),
    FFX_NAMED_RESULT(DDERR_SURFACELOST),
    FFX_NAMED_RESULT(DDERR_UNSUPPORTED),
    FFX_NAMED_RESULT(DDERR_WASSTILLDRAWING),
#ifdef _WIN32
    FFX_NAMED_RESULT(DDERR_ALREADYINITIALIZED),
    FFX_NAMED_RESULT(DDERR_CANTCREATEDC),
    FFX_NAMED_RESULT(DDERR_DIRECTDRAWALREADYCREATED),
    FFX_NAMED_RESULT(DDERR_EXCLUSIVEMODEALREADYSET),
    FFX_NAMED_RESULT(DDERR_INVALIDPIXELFORMAT),
    FFX_NAMED_RESULT(DDERR_INVALIDRECT),
    FFX_NAMED_RESULT(DDERR_LOCKEDSURFACES),
    FFX_NAMED_RESULT(DDERR_NODIRECTDRAWHW),
    FFX_NAMED_RESULT(DDERR_NODIRECTDRAWSUPPORT),
    FFX_NAMED_RESULT(DDERR_NOHWND),
    FFX_NAMED_RESULT(DDERR_NOTINITIALIZED),
    FFX_NAMED_RESULT(DDERR_OUTOFVIDEOMEMORY),
    FFX_NAMED_RESULT(DDERR_PRIMARYSURFACEALREADYEXISTS),
    FFX_NAMED_RESULT(DDERR_UNSUPPORTEDMODE),
    FFX_NAMED_RESULT(DDERR_WRONGMODE),
    FFX_NAMED_RESULT(E_ACCESSDENIED),
    FFX_NAMED_RESULT(E_HANDLE),
    FFX_NAMED_RESULT(E_POINTER),
    FFX_NAMED_RESULT(E_UNEXPECTED),
#endif
    FFX_NAMED_RESULT(E_NOINTERFACE),
    FFX_NAMED_RESULT(CLASS_E_NOAGGREGATION),
};

#undef FFX_NAMED_RESULT

// The result's name, or null for one the table does not hold.
inline const char* ResultName(HRESULT code) {
  for (const NamedResult& named : kResultNames) {
    if (named.code == code) return named.name;
  }
  return nullptr;
}

#ifdef _WIN32
// The system's own words for an error code of GetLastError (or an HRESULT it knows), without
// the line break it ends them with; empty where it has none.
inline std::string SystemErrorWords(DWORD error) {
  char* words = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&words), 0, nullptr);
  std::string text = length > 0 && words != nullptr ? std::string(words, length) : std::string();
  if (words != nullptr) LocalFree(words);
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

// "The specified module could not be found (error 126)"; "error 126" where the system has
// no words for it.
inline std::string DescribeSystemError(DWORD error) {
  const std::string words = SystemErrorWords(error);
  const std::string number = "error " + std::to_string(error);
  return words.empty() ? number : words + " (" + number + ")";
}
#endif

// "DDERR_SURFACELOST (0x887601c2)"; for a result of no name here, the number, with the
// system's words for it on Windows where it has some.
inline std::string DescribeResult(HRESULT code) {
  char number[16];
  std::snprintf(number, sizeof number, "0x%08lx",
                static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
  if (const char* name = ResultName(code)) return std::string(name) + " (" + number + ")";
#ifdef _WIN32
  const std::string words = SystemErrorWords(static_cast<DWORD>(code));
  if (!words.empty()) return words + " (" + number + ")";
#endif
  return number;
}

}  // namespace plat
