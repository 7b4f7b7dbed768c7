#pragma once
// A private folder in the temp directory laid out as the arm software and the host expect:
// Armdata\Brevon.txt beside a parts directory that holds P100\P100.pwi. Removed on
// destruction. Failures throw brevon::Failure with the system's error as an HRESULT.
#include <string>
#include <string_view>

namespace brevon::bench {

class BenchFolder {
  public:
    BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder();

    // What the arm software's registry entry names; Brevon.txt lies in its Armdata folder.
    const std::wstring& ArmFolder() const { return root_; }
    const std::wstring& PartChangeFile() const { return partChangeFile_; }
    const std::wstring& PartsDirectory() const { return partsDirectory_; }
    const std::wstring& PartDocument() const { return partDocument_; }

    // Writes the part-change file afresh, bytes as given.
    void WritePartChange(std::string_view content) const;
    bool PartChangePresent() const;

  private:
    std::wstring root_;
    std::wstring partChangeFile_;
    std::wstring partsDirectory_;
    std::wstring partDocument_;
};

}  // namespace brevon::bench
