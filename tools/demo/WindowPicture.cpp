#include "tools/demo/WindowPicture.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <memory>

#include "core/Failure.h"

using Microsoft::WRL::ComPtr;

namespace brevon::demo {
namespace {

constexpr Status kFailed = static_cast<Status>(0x80004005u);  // E_FAIL: GDI sets no error

struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() { ReleaseDC(nullptr, dc); }
};

struct MemoryDc {
    HDC dc;
    explicit MemoryDc(HDC like) : dc(CreateCompatibleDC(like)) {}
    ~MemoryDc() { DeleteDC(dc); }
};

struct BitmapDeleter {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};

}  // namespace

void SaveWindowPicture(HWND window, const std::wstring& path) {
    RECT frame{};
    if (!GetWindowRect(window, &frame)) Fail(HRESULT_FROM_WIN32(GetLastError()));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0) Fail(kInvalidArgument);

    // Copied from the screen, not painted anew: what the user sees, frame and all.
    const ScreenDc screen;
    const MemoryDc memory(screen.dc);
    if (!screen.dc || !memory.dc) Fail(kFailed);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as WIC wants the rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter> bitmap(
        CreateDIBSection(screen.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) Fail(kFailed);
    const HGDIOBJ previous = SelectObject(memory.dc, bitmap.get());
    const BOOL copied = BitBlt(memory.dc, 0, 0, width, height, screen.dc, frame.left, frame.top,
                               SRCCOPY | CAPTUREBLT);
    SelectObject(memory.dc, previous);
    if (!copied) Fail(kFailed);
    GdiFlush();

    const UINT stride = (static_cast<UINT>(width) * 3 + 3) & ~3u;
    ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_PPV_ARGS(&factory)));
    ComPtr<IWICStream> stream;
    Check(factory->CreateStream(&stream));
    Check(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE));
    ComPtr<IWICBitmapEncoder> encoder;
    Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder));
    Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache));
    ComPtr<IWICBitmapFrameEncode> picture;
    Check(encoder->CreateNewFrame(&picture, nullptr));
    Check(picture->Initialize(nullptr));
    Check(picture->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    Check(picture->SetPixelFormat(&format));
    if (format != GUID_WICPixelFormat24bppBGR) Fail(kFailed);
    Check(picture->WritePixels(static_cast<UINT>(height), stride,
                               stride * static_cast<UINT>(height), static_cast<BYTE*>(bits)));
    Check(picture->Commit());
    Check(encoder->Commit());
}

}  // namespace brevon::demo
