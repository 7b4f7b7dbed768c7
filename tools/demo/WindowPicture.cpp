#include "tools/demo/WindowPicture.h"

#include <wincodec.h>

#include "core/Failure.h"
#include "platform/win32/com/ComPtr.h"
#include "platform/win32/com/Unique.h"
#include "tests/wine/support/Handles.h"

namespace brevon::demo {
namespace {

constexpr Status kFailed = static_cast<Status>(0x80004005u);  // E_FAIL: GDI sets no error

}  // namespace

void SaveWindowPicture(HWND window, const std::wstring& path) {
    RECT frame{};
    if (!GetWindowRect(window, &frame)) Fail(HRESULT_FROM_WIN32(GetLastError()));
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0) Fail(kInvalidArgument);

    // Copied from the screen, not painted anew: what the user sees, frame and all.
    const testing::UniqueScreenDc screen(GetDC(nullptr));
    if (!screen) Fail(kFailed);
    const testing::UniqueMemoryDc memory(CreateCompatibleDC(screen.Get()));
    if (!memory) Fail(kFailed);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as WIC wants the rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const win32::UniqueBitmap bitmap(
        CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) Fail(kFailed);
    BOOL copied = FALSE;
    {
        const win32::SelectedInto selected(memory.Get(), bitmap.Get());
        copied = BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), frame.left, frame.top,
                        SRCCOPY | CAPTUREBLT);
    }
    if (!copied) Fail(kFailed);
    GdiFlush();

    const UINT stride = (static_cast<UINT>(width) * 3 + 3) & ~3u;
    win32::ComPtr<IWICImagingFactory> factory;
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           __uuidof(IWICImagingFactory), factory.PutVoid()));
    win32::ComPtr<IWICStream> stream;
    Check(factory->CreateStream(stream.Put()));
    Check(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE));
    win32::ComPtr<IWICBitmapEncoder> encoder;
    Check(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Put()));
    Check(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache));
    win32::ComPtr<IWICBitmapFrameEncode> picture;
    Check(encoder->CreateNewFrame(picture.Put(), nullptr));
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
