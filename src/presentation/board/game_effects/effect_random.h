#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace tovaka {

// The random source of one effect run: seeded once, so a run can be replayed from its seed.
class EffectRandom {
public:
    explicit EffectRandom(std::uint32_t seed) : engine_(seed) {}

    // Uniform in [low, high).
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(engine_); }
    // Uniform in [0, count).
    int below(int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine_); }
    bool chance(double probability) { return uniform(0.0, 1.0) < probability; }
    // +1 or -1, evenly.
    double sign() { return below(2) == 0 ? 1.0 : -1.0; }
    template <typename T, std::size_t N>
    T pick(const std::array<T, N>& items) {
        return items[static_cast<std::size_t>(below(static_cast<int>(N)))];
    }

private:
    std::mt19937 engine_;
};

}  // namespace tovaka
