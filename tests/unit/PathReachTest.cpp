/*
 * Runs a table of path strings through ReachOf and compares each result with the reach expected:
 * local, network, mapped drive or device. ReachOf takes the drive lookup as an argument, so Drives
 * answers in place of the machine's real drives and the rows do not depend on the computer. The
 * trace carries the path, which names the failing row.
 */
#include <gtest/gtest.h>

#include <string>

#include "check/PathReach.h"

namespace brevon::check {
namespace {

// C: fixed, D: a CD drive, Z: mapped to a share; no other letter here.
DriveKind Drives(wchar_t letter) {
    switch (letter) {
        case L'C':
            return DriveKind::Fixed;
        case L'D':
            return DriveKind::Removable;
        case L'Z':
            return DriveKind::Remote;
        // Y: lands here, and its row expects MappedDrive: a letter that is not there must not pass
        // for local.
        default:
            return DriveKind::NotThere;
    }
}

TEST(PathReach, AsksOnlyAboutLocalFixedDrivesAndRelativePaths) {
    struct Case {
        const wchar_t* path;
        PathReach reach;
    };
    const Case cases[] = {
        {L"C:\\Parts", PathReach::Local},
        {L"c:/Parts", PathReach::Local},
        {L"\\\\?\\C:\\Parts", PathReach::Local},
        {L"\\??\\C:\\Parts", PathReach::Local},
        {L"Parts", PathReach::Local},
        {L"\\Parts", PathReach::Local},
        {L"", PathReach::Local},
        {L"\\\\evilhost\\parts", PathReach::Network},
        {L"//evilhost/parts", PathReach::Network},
        {L"\\/evilhost\\parts", PathReach::Network},
        {L"\\\\?\\UNC\\evilhost\\parts", PathReach::Network},
        {L"\\??\\UNC\\evilhost\\parts", PathReach::Network},
        {L"Z:\\Parts", PathReach::MappedDrive},
        {L"Y:\\Parts", PathReach::MappedDrive},  // a drive of that user's logon only
        {L"D:\\Parts", PathReach::MappedDrive},
        {L"\\\\.\\pipe\\parts", PathReach::Device},
        {L"//./pipe/parts", PathReach::Device},
        {L"\\\\?\\GLOBALROOT\\Device\\Mup\\evilhost\\parts", PathReach::Device},
        {L"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\Parts", PathReach::Device},
        {L"\\\\.\\C:\\Parts", PathReach::Local},
        {L"C:\\Parts\\COM1", PathReach::Device},
        {L"C:\\Parts\\nul.txt", PathReach::Device},
        {L"CONOUT$", PathReach::Device},
        {L"C:\\Parts\\COM10", PathReach::Local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.path));
        EXPECT_EQ(ReachOf(c.path, Drives), c.reach);
    }
}

}  // namespace
}  // namespace brevon::check
