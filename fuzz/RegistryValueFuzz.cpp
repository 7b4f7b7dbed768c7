// The arm software's registry value on its way to the part-change file's path: the bytes a
// read left in its buffer with the outcome, type and size it reported (PlainStringBytes, as
// the Win32 registry adapter takes them), turned into text and through GetBvnPath. Checked:
//   - the bytes taken lie within the buffer and within the size reported;
//   - a path is built only from a plain string read that succeeded, and it is that string
//     followed by "\Armdata\Brevon.txt";
//   - the path holds no zero character, which every platform call would stop at;
//   - the key is closed, and the box is shown exactly when the key is missing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/FuzzInput.h"
#include "lookup/mRegistryStuff.h"
#include "platform/RegistryStringBytes.h"

namespace brevon::fuzz {
namespace {

constexpr wchar_t kSuffix[] = L"\\Armdata\\Brevon.txt";

struct Read {
    bool keyMissing = false;
    std::optional<std::wstring> value;
    int opened = 0;
    int closed = 0;
};

class ReadRegistry final : public Registry {
    class Key final : public RegistryKey {
      public:
        explicit Key(Read& read) : read_(read) {}
        ~Key() override { ++read_.closed; }
        std::optional<std::wstring> ReadString(const std::wstring&) override { return read_.value; }

      private:
        Read& read_;
    };

  public:
    explicit ReadRegistry(Read& read) : read_(read) {}
    std::unique_ptr<RegistryKey> OpenLocalMachineKey(const std::wstring&, RegistryView,
                                                     KeyOpenFailure* failure) override {
        if (read_.keyMissing) {
            if (failure) *failure = KeyOpenFailure::NotThere;
            return nullptr;
        }
        ++read_.opened;
        return std::make_unique<Key>(read_);
    }

  private:
    Read& read_;
};

class CountedBoxes final : public MessageBoxes {
  public:
    int shown = 0;
    void Show(const std::wstring&, const std::wstring&, MessageIcon) override { ++shown; }
};

}  // namespace
}  // namespace brevon::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brevon;
    using namespace brevon::fuzz;
    FuzzedDataProvider in(data, size);

    Read read;
    read.keyMissing = in.ConsumeIntegralInRange(0, 15) == 0;
    const bool succeeded = in.ConsumeIntegralInRange(0, 7) != 0;
    // Mostly the plain string type; else any.
    const std::uint32_t type =
        in.ConsumeBool() ? kPlainStringType : in.ConsumeIntegral<std::uint32_t>();
    // The buffer as the adapter sizes it: 255 bytes first, the size asked for after a retry.
    const std::size_t bufferSize =
        in.ConsumeBool() ? 255 : in.ConsumeIntegralInRange<std::size_t>(0, 600);
    std::uint32_t reported = 0;
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            reported = static_cast<std::uint32_t>(bufferSize);
            break;
        case 1:
            reported = in.ConsumeIntegralInRange<std::uint32_t>(0, 300);
            break;
        default:
            reported = in.ConsumeIntegral<std::uint32_t>();
            break;
    }
    std::string buffer(bufferSize, ' ');
    const std::string written = in.ConsumeRemainingBytesAsString();
    buffer.replace(0, std::min(written.size(), buffer.size()), written, 0,
                   std::min(written.size(), buffer.size()));

    const std::optional<std::string_view> bytes =
        PlainStringBytes(buffer, succeeded, type, reported);
    BREVON_FUZZ_CHECK(bytes.has_value() == (succeeded && type == kPlainStringType));
    if (bytes) {
        BREVON_FUZZ_CHECK(bytes->data() >= buffer.data());
        BREVON_FUZZ_CHECK(bytes->data() + bytes->size() <= buffer.data() + buffer.size());
        BREVON_FUZZ_CHECK(bytes->size() <= reported);
        read.value = Widen(*bytes);  // the system code page, as one byte a character here
    }

    CountedBoxes boxes;
    ReadRegistry registry(read);
    const std::wstring path = mRegistryStuff::GetBvnPath(registry, boxes);

    BREVON_FUZZ_CHECK(read.opened == read.closed);
    BREVON_FUZZ_CHECK(boxes.shown == (read.keyMissing ? 1 : 0));
    if (read.keyMissing || !read.value) {
        BREVON_FUZZ_CHECK(path.empty());
    } else {
        BREVON_FUZZ_CHECK(path == *read.value + kSuffix);
    }
    BREVON_FUZZ_CHECK(path.find(L'\0') == std::wstring::npos);
    return 0;
}
