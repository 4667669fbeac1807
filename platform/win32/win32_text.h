// Text at the Windows backend's edge: the portable code speaks UTF-8, Windows' wide (W)
// functions speak UTF-16, so every path, command line and message crosses here and keeps
// every character, whatever the system's ANSI code page.
#pragma once
#include <windows.h>

#include <cstring>

#include <string>

inline std::wstring win32Wide(const char* utf8) {
    if (!utf8 || !*utf8) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring wide((size_t)n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &wide[0], n);
    wide.resize((size_t)n - 1);
    return wide;
}

inline std::string win32Utf8(const wchar_t* wide) {
    if (!wide || !*wide) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string utf8((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &utf8[0], n, nullptr, nullptr);
    utf8.resize((size_t)n - 1);
    return utf8;
}

// Copies text into out (outSize bytes with the terminating zero); 0 when it does not fit.
inline int win32CopyOut(const std::string& text, char* out, size_t outSize) {
    if (text.size() >= outSize) return 0;
    memcpy(out, text.c_str(), text.size() + 1);
    return 1;
}
