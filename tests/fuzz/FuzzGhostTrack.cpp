// A ghost track as any bytes, and the same bytes with a true checksum after them (so that the
// fuzzer reaches past the checksum into the steps): a track that plays anywhere it is asked, or
// no track and a reason; what decodes encodes back to the same track.
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/ghost/GhostTrack.h"
#include "tests/fuzz/FuzzCommon.h"

namespace {

void check(std::string_view bytes) {
    std::string why;
    std::optional<vs::GhostTrack> track = vs::GhostTrack::decode(bytes, &why);
    if (!track) {
        if (why.empty()) throw std::logic_error("no track and no reason given");
        return;
    }
    for (double step : {-1.0, 0.0, 0.5, 7.25, 1e9, static_cast<double>(track->samples.size())}) (void)track->at(step);
    std::optional<vs::GhostTrack> again = vs::GhostTrack::decode(track->encode());
    if (!again || again->samples.size() != track->samples.size() || again->name != track->name ||
        again->height != track->height || again->states != track->states)
        throw std::logic_error("a decoded track does not encode back to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vs::fuzz::setUp();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    check(vs::GhostTrack::withChecksum(std::string(bytes)));
    return 0;
}
