#pragma once
// The identifiers of the host's application object and of the host toolbox's file watcher.
#include <guiddef.h>

namespace brevon::win32 {

// {1609CF62-4A50-11D2-8410-C0FD0D000000}
inline constexpr GUID kHostApplicationIid = {
    0x1609CF62, 0x4A50, 0x11D2, {0x84, 0x10, 0xC0, 0xFD, 0x0D, 0x00, 0x00, 0x00}};
// {2E367A73-5F92-11D3-A03F-0060B057490A}
inline constexpr GUID kFileWatcherClsid = {
    0x2E367A73, 0x5F92, 0x11D3, {0xA0, 0x3F, 0x00, 0x60, 0xB0, 0x57, 0x49, 0x0A}};
// {2E367A72-5F92-11D3-A03F-0060B057490A}
inline constexpr GUID kFileWatcherIid = {
    0x2E367A72, 0x5F92, 0x11D3, {0xA0, 0x3F, 0x00, 0x60, 0xB0, 0x57, 0x49, 0x0A}};
// {2E367A74-5F92-11D3-A03F-0060B057490A}
inline constexpr GUID kFileWatcherEventsIid = {
    0x2E367A74, 0x5F92, 0x11D3, {0xA0, 0x3F, 0x00, 0x60, 0xB0, 0x57, 0x49, 0x0A}};

// Where the watcher offers no type information, its event has this member id.
inline constexpr long kDefaultOnFileChangedId = 1;

}  // namespace brevon::win32
