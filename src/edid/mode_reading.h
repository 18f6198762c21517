#pragma once
// What the blocks of an EDID say about its modes, gathered block by block before the
// summary picks the preferred, native and largest modes from them.

#include <optional>
#include <vector>

#include "edid/edid_info.h"

namespace mc::edid {

struct PixelSize {
    int width = 0, height = 0;
};

struct ModeReading {
    std::vector<VideoMode> modes;     // every mode named, in the order of the blocks
    std::vector<VideoMode> detailed;  // the detailed timings, base block first
    std::optional<VideoMode> firstDetailed;  // the base block's first descriptor, when a timing
    std::optional<VideoMode> baseNative;     // that one, when the feature byte calls it native
    int ctaNativeCount = 0;  // of the first CTA-861 block: the first detailed timings that are native
    bool ctaSeen = false;
    std::optional<VideoMode> nativeVideoCode;  // the first short video descriptor marked native
    std::optional<VideoMode> displayIdPreferred;
    std::optional<PixelSize> displayIdNative;  // the panel's pixels, from a display parameters block
};

}  // namespace mc::edid
