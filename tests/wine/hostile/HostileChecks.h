#pragma once
// What every hostile-input case checks of what the user and the host got: boxes with the
// fixed texts only, a document path in a box cut to its bound, and no document opened
// outside the parts directory.
#include <windows.h>

#include <string>
#include <vector>

namespace brevon::hostile {

// The paths the host was asked to open, from the actions as the station reports them.
std::vector<std::wstring> OpenedPaths(const std::vector<std::wstring>& actions);

// Whether `path`, as the platform resolves it (".", "..", forward slashes, trailing dots and
// blanks), names something inside `folder`, in a folder of its own there, and no device.
bool LiesInside(const std::wstring& path, const std::wstring& folder);

// The whole text of every message box on this thread, read as it closes: the station's box
// answerer reads only the first thousand characters of a text.
class WholeBoxTexts {
  public:
    WholeBoxTexts();
    WholeBoxTexts(const WholeBoxTexts&) = delete;
    WholeBoxTexts& operator=(const WholeBoxTexts&) = delete;
    ~WholeBoxTexts();

    bool Hooked() const { return hook_ != nullptr; }
    const std::vector<std::wstring>& Texts() const { return texts_; }
    void Clear() { texts_.clear(); }

  private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    static inline WholeBoxTexts* current_ = nullptr;
    HHOOK hook_;
    std::vector<std::wstring> texts_;
};

// The missing-document box's text for `path`, as the add-in cuts a long path.
std::wstring MissingDocumentText(const std::wstring& path);

// Fixed texts only; the missing-document box's path no longer than its bound.
void ExpectOnlyFixedBoxTexts(const std::vector<std::wstring>& texts);
void ExpectNothingOpenedOutside(const std::vector<std::wstring>& actions,
                                const std::wstring& folder);

// The text the add-in reads from these bytes: the system's code page, as ANSI text mode does.
std::wstring AnsiText(const std::string& bytes);

// A part-change file from which a part name can be taken: a carriage return at the sixth
// character or later.
bool NamesAPart(const std::string& bytes);

}  // namespace brevon::hostile
