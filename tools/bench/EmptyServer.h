#pragma once
// An in-process server of ours whose one class makes objects that do nothing, built and
// linked as the add-in is: the floor for loading the add-in and creating its object.
// BrevonBenchEmptyServer.dll, beside brevon_bench.exe; the benchmark registers it itself.
#include <windows.h>

namespace brevon::bench {

// {4E08EAD6-9226-4F9C-9957-C3DE4F934471}
inline constexpr CLSID kEmptyServerClass = {
    0x4E08EAD6, 0x9226, 0x4F9C, {0x99, 0x57, 0xC3, 0xDE, 0x4F, 0x93, 0x44, 0x71}};
inline constexpr wchar_t kEmptyServerModule[] = L"BrevonBenchEmptyServer.dll";

}  // namespace brevon::bench
