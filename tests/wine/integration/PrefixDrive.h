#pragma once
// A drive letter of the Wine prefix mapped onto a folder, as winecfg maps one: Wine's mount
// manager links the letter in the prefix's dosdevices to the folder's own place on the host.
// The platform's way (DefineDosDevice) gives a name that Wine's file calls do not follow.
#include <string>

namespace brevon::integration {

class PrefixDrive {
  public:
    // Maps `letter` onto `folder`, which must exist; a fatal failure of the test when it
    // cannot (check HasFatalFailure after).
    PrefixDrive(wchar_t letter, const std::wstring& folder);
    PrefixDrive(const PrefixDrive&) = delete;
    PrefixDrive& operator=(const PrefixDrive&) = delete;
    ~PrefixDrive();

  private:
    void Map(const std::wstring& folder);

    wchar_t letter_;
    bool mapped_ = false;
};

}  // namespace brevon::integration
