// Writes the launcher bitmap as a .bmp file for the resource compiler, which keeps the
// information header and the pixels and drops the file header.
//
//   MakeLauncherBitmap <output.bmp>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr LONG kSide = 16;
constexpr LONG kPixelsPerMetre = 2834;  // 72 dots per inch
constexpr DWORD kRowBytes = kSide * 3;  // 48: already a multiple of 4, no padding

std::vector<BYTE> LauncherBitmapFile() {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(info);
    info.biWidth = kSide;
    info.biHeight = kSide;  // positive: bottom-up
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = 0;
    info.biXPelsPerMeter = kPixelsPerMetre;
    info.biYPelsPerMeter = kPixelsPerMetre;

    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + kRowBytes * kSide;

    std::vector<BYTE> bytes(file.bfSize);
    std::memcpy(bytes.data(), &file, sizeof(file));
    std::memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
    // Pure blue; pixels are stored blue, green, red.
    for (DWORD at = file.bfOffBits; at < file.bfSize; at += 3) {
        bytes[at] = 0xFF;
        bytes[at + 1] = 0x00;
        bytes[at + 2] = 0x00;
    }
    return bytes;
}

std::wstring WindowsPath(std::wstring path) {
    if (!path.empty() && path[0] == L'/') path.insert(0, L"Z:");
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeLauncherBitmap <output.bmp>\n");
        return 2;
    }
    try {
        std::vector<BYTE> bytes = LauncherBitmapFile();
        HANDLE file = CreateFileW(WindowsPath(argv[1]).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "MakeLauncherBitmap: cannot create %ls (%lu)\n", argv[1],
                         GetLastError());
            return 1;
        }
        DWORD written = 0;
        BOOL ok =
            WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
        if (!ok || written != bytes.size()) {
            std::fprintf(stderr, "MakeLauncherBitmap: cannot write %ls\n", argv[1]);
            return 1;
        }
        return 0;
    } catch (...) {
        std::fprintf(stderr, "MakeLauncherBitmap: unexpected failure\n");
        return 1;
    }
}
