#pragma once
#include <array>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace vs {

// Layer names 0-31 of the scene ("Floor"): the loader, physics and game code read this one table.
class Layers {
public:
    static constexpr int kCount = 32;
    void setName(int layer, std::string name) {
        if (layer < 0 || layer >= kCount) {
            log::warn("layer " + std::to_string(layer) + " is out of range 0-31; '" + name + "' is not named");
            return;
        }
        names_[static_cast<size_t>(layer)] = std::move(name);
    }
    void clear() { names_.fill({}); }
    // -1 when no layer has the name.
    int named(std::string_view name) const {
        if (name.empty()) return -1;
        for (int i = 0; i < kCount; ++i)
            if (names_[i] == name) return i;
        return -1;
    }
    std::string name(int layer) const {
        return layer >= 0 && layer < kCount ? names_[static_cast<size_t>(layer)] : std::string();
    }

private:
    std::array<std::string, kCount> names_;
};

}  // namespace vs
