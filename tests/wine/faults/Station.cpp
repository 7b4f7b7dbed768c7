#include "tests/wine/faults/Station.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace brevon::faults {
namespace {

using testing::Sighting;

std::atomic<long> crashes{0};

bool IsCrash(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_NONCONTINUABLE_EXCEPTION:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_STACK_OVERFLOW:
        case STATUS_HEAP_CORRUPTION:
        case STATUS_STACK_BUFFER_OVERRUN:
            return true;
        default:
            return false;
    }
}

LONG CALLBACK CountCrash(EXCEPTION_POINTERS* exception) {
    if (IsCrash(exception->ExceptionRecord->ExceptionCode)) ++crashes;
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* exception) {
    std::fprintf(stderr, "crash: exception 0x%08lX at %p; ending the tests\n",
                 static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
                 exception->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 4);
    return EXCEPTION_EXECUTE_HANDLER;
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

std::wstring Describe(const testing::AnsweredBox& box) {
    const char* icon = testing::NameOf(box.icon);
    return L"box " + Quoted(box.title) + L" " + std::wstring(icon, icon + std::strlen(icon)) +
           L" " + Quoted(box.text);
}

// The answer at the end of "OnFileChanged(3) -> 0x00000000".
HRESULT AnswerOf(const std::wstring& event) {
    const auto arrow = event.rfind(L"-> ");
    if (arrow == std::wstring::npos) return E_UNEXPECTED;
    return static_cast<HRESULT>(std::wcstoul(event.c_str() + arrow + 3, nullptr, 16));
}

// The platform makes the brush and the pen of each system colour at their first use and keeps
// them; which ones a dialog first uses depends on how its painting falls, so every edge and
// frame is drawn once here.
void MakeSystemColourObjects() {
    for (int color = COLOR_SCROLLBAR; color <= COLOR_MENUBAR; ++color) GetSysColorBrush(color);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 64, 64);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    for (UINT edge : {EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED, EDGE_BUMP, BDR_RAISEDOUTER,
                      BDR_SUNKENOUTER, BDR_RAISEDINNER, BDR_SUNKENINNER}) {
        for (const UINT flags : std::initializer_list<UINT>{0u, BF_SOFT, BF_FLAT, BF_MONO,
                                                            BF_MIDDLE, BF_ADJUST, BF_DIAGONAL}) {
            RECT rect{0, 0, 32, 32};
            DrawEdge(dc, &rect, edge, BF_RECT | flags);
        }
    }
    for (UINT type : {DFC_BUTTON, DFC_CAPTION, DFC_MENU, DFC_SCROLL, DFC_POPUPMENU}) {
        for (UINT state = 0; state < 0x20; ++state) {
            for (const UINT flag : std::initializer_list<UINT>{
                     0u, DFCS_INACTIVE, DFCS_PUSHED, DFCS_CHECKED, DFCS_FLAT, DFCS_MONO}) {
                RECT rect{0, 0, 32, 32};
                DrawFrameControl(dc, &rect, type, state | flag);
            }
        }
    }
    RECT rect{0, 0, 32, 32};
    DrawFocusRect(dc, &rect);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace

Station::Station() : boxes_(std::in_place), windows_(journal_) {
    MakeSystemColourObjects();
}

Station& Station::Get() {
    static Station station;
    return station;
}

std::vector<testing::AnsweredBox> Station::AnsweredSoFar() {
    std::size_t shown = 0;
    for (const Sighting& entry : journal_.Entries()) {
        if (entry.kind == Sighting::Kind::Box) shown = entry.box + 1;
    }
    // A box is recorded as it is made, its looks once it is answered.
    if (!boxes_) return {};
    return boxes_->WaitFor(shown, std::chrono::seconds(2));
}

std::vector<std::wstring> Station::Actions() {
    const std::vector<testing::AnsweredBox> answered = AnsweredSoFar();
    std::vector<std::wstring> actions;
    for (const Sighting& entry : journal_.Entries()) {
        switch (entry.kind) {
            case Sighting::Kind::Call:
                actions.push_back(entry.text);
                break;
            case Sighting::Kind::Box:
                actions.push_back(entry.box < answered.size() ? Describe(answered[entry.box])
                                                              : L"box (not answered)");
                break;
            case Sighting::Kind::Window:
                actions.push_back(L"window " + Quoted(entry.text));
                break;
            case Sighting::Kind::Event:
            case Sighting::Kind::Dialog:
                break;
        }
    }
    return actions;
}

std::vector<std::wstring> Station::Events() const {
    std::vector<std::wstring> events;
    for (const Sighting& entry : journal_.Entries()) {
        if (entry.kind == Sighting::Kind::Event) events.push_back(entry.text);
    }
    return events;
}

std::vector<HRESULT> Station::EventAnswers() const {
    std::vector<HRESULT> answers;
    for (const std::wstring& event : Events()) answers.push_back(AnswerOf(event));
    return answers;
}

std::vector<std::wstring> Station::BoxTexts() {
    const std::vector<testing::AnsweredBox> answered = AnsweredSoFar();
    std::vector<std::wstring> texts;
    for (const Sighting& entry : journal_.Entries()) {
        if (entry.kind != Sighting::Kind::Box) continue;
        texts.push_back(entry.box < answered.size() ? answered[entry.box].text : L"(not answered)");
    }
    return texts;
}

long Crashes() {
    return crashes.load();
}

void WatchForCrashes() {
    AddVectoredExceptionHandler(1, CountCrash);
    SetUnhandledExceptionFilter(EndOnCrash);
}

}  // namespace brevon::faults
