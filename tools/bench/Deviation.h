#pragma once
// A measured run that took another path than the one measured: the benchmark stops with it.
namespace brevon::bench {

struct Deviation {
    const char* what;
};

inline void Expect(bool condition, const char* what) {
    if (!condition) throw Deviation{what};
}

}  // namespace brevon::bench
