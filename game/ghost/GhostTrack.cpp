/*
 * Turns a recorded run into compact bytes and back, and gives the pose at any fractional step.
 * encode() clamps and cuts whatever is over the limits, while decode() refuses it; both walk the
 * same order of header, state names and samples, so a change to one needs the same change in the
 * other. decode() checks size, magic and checksum before it parses, and its helpers report a bad
 * field by throwing a Fault.
 */
#include "game/ghost/GhostTrack.h"

#include <algorithm>
#include <cmath>

namespace vs {

namespace {

constexpr char kMagic[4] = {'V', 'S', 'G', 'T'};
constexpr uint8_t kFormat = 1;
// A sample's flags byte holds the facing in bit 7 and the state index in bits 0 to 4, enough for
// the 32 of kMaxStates. Facing left in state 3 gives 0x83.
constexpr uint8_t kFacingBit = 0x80;
constexpr uint8_t kStateMask = 0x1F;

// Moves the sign into the low bit, so small steps either way make short varints: 0, -1, 1 and -3
// become 0, 1, 2 and 5.
uint32_t zigzag(int32_t v) { return (static_cast<uint32_t>(v) << 1) ^ static_cast<uint32_t>(v >> 31); }
int32_t unzigzag(uint32_t v) { return static_cast<int32_t>((v >> 1) ^ (~(v & 1) + 1)); }

uint32_t checksum(std::string_view bytes) {
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes 0xAC 0x02.
void putVarint(std::string& out, uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void putText(std::string& out, std::string_view text) {
    putVarint(out, static_cast<uint32_t>(text.size()));
    out.append(text);
}

uint8_t flags(const GhostTrack::Sample& s) {
    return static_cast<uint8_t>((s.facingLeft ? kFacingBit : 0) | (s.state & kStateMask));
}

// Holds a bare pointer that decode() may copy into `why` after the throw, so give it string
// literals.
struct Fault {
    const char* why;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    uint8_t byte() {
        if (at_ >= bytes_.size()) throw Fault{"truncated"};
        return static_cast<uint8_t>(bytes_[at_++]);
    }
    uint32_t varint() {
        uint32_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            uint8_t b = byte();
            // Four bytes have given 28 bits, so the fifth may add only four; higher ones would be
            // lost in the shift.
            if (shift == 28 && (b & 0x70)) throw Fault{"a number is out of range"};
            v |= static_cast<uint32_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        throw Fault{"a number is out of range"};
    }
    std::string text(size_t maxBytes) {
        uint32_t n = varint();
        if (n > maxBytes) throw Fault{"a name is too long"};
        // at_ never passes the end, so this subtraction cannot wrap; adding n to at_ instead would
        // need its own overflow check.
        if (n > bytes_.size() - at_) throw Fault{"truncated"};
        std::string s(bytes_.substr(at_, n));
        at_ += n;
        return s;
    }
    size_t at() const { return at_; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

int32_t coordinate(int64_t v) {
    if (v > GhostTrack::kMaxCoordinate || v < -GhostTrack::kMaxCoordinate) throw Fault{"a position is out of range"};
    return static_cast<int32_t>(v);
}

}  // namespace

int32_t GhostTrack::quantize(float units) {
    if (!std::isfinite(units)) return 0;
    // Rounds to the nearest quantum, so 1.01 units (64.64 quanta) becomes 65. The clamp comes
    // before the cast because converting a float outside the integer's range is undefined.
    float q = std::round(units / kQuantum);
    return static_cast<int32_t>(std::clamp(q, static_cast<float>(-kMaxCoordinate), static_cast<float>(kMaxCoordinate)));
}

GhostTrack::Pose GhostTrack::at(double steps) const {
    Pose pose;
    if (samples.empty()) return pose;
    double last = static_cast<double>(samples.size() - 1);
    // A step count that is not finite would pass through the clamp or make a bad index, so it
    // counts as the start.
    double t = std::isfinite(steps) ? std::clamp(steps, 0.0, last) : 0.0;
    size_t i = static_cast<size_t>(t);
    const Sample& a = samples[i];
    const Sample& b = samples[std::min(i + 1, samples.size() - 1)];
    // Step 2.25 lies a quarter of the way from sample 2 to sample 3: x of 64 and 128 quanta gives
    // 80, or 1.25 units. Facing and state cannot be blended and come from the earlier sample. The
    // pose's state is a view into `states`, valid only while this track keeps them.
    float f = static_cast<float>(t - static_cast<double>(i));
    pose.x = (static_cast<float>(a.x) + (static_cast<float>(b.x) - static_cast<float>(a.x)) * f) * kQuantum;
    pose.y = (static_cast<float>(a.y) + (static_cast<float>(b.y) - static_cast<float>(a.y)) * f) * kQuantum;
    pose.facingLeft = a.facingLeft;
    if (a.state < states.size()) pose.state = states[a.state];
    return pose;
}

std::string GhostTrack::encode() const {
    std::string out(kMagic, sizeof kMagic);
    out.push_back(static_cast<char>(kFormat));
    putText(out, std::string_view(name).substr(0, kMaxNameBytes));
    putVarint(out, zigzag(height));
    size_t stateCount = std::min(states.size(), kMaxStates);
    out.push_back(static_cast<char>(stateCount));
    for (size_t i = 0; i < stateCount; ++i) putText(out, std::string_view(states[i]).substr(0, kMaxStateNameBytes));
    size_t count = std::min<size_t>(samples.size(), kMaxSamples);
    putVarint(out, static_cast<uint32_t>(count));
    // The first sample whole, then each one as its step from the one before; a facing or
    // animation change is flagged in the x step's low bit, with the new flags after.
    Sample prev;
    for (size_t i = 0; i < count; ++i) {
        Sample s = samples[i];
        s.x = std::clamp(s.x, -kMaxCoordinate, kMaxCoordinate);
        s.y = std::clamp(s.y, -kMaxCoordinate, kMaxCoordinate);
        // The index may point past the names that were written, which decode() would refuse.
        if (s.state >= stateCount) s.state = 0;
        if (i == 0) {
            putVarint(out, zigzag(s.x));
            putVarint(out, zigzag(s.y));
            out.push_back(static_cast<char>(flags(s)));
        } else {
            // A step of -3 with changed flags is written as 5 * 2 + 1 = 11, then the y step, then
            // the flags byte.
            bool changed = flags(s) != flags(prev);
            // Steps are at most 2^27 quanta, so the shifted value fits.
            putVarint(out, zigzag(s.x - prev.x) << 1 | (changed ? 1u : 0u));
            putVarint(out, zigzag(s.y - prev.y));
            if (changed) out.push_back(static_cast<char>(flags(s)));
        }
        // Holds the clamped sample, the one the decoder will have rebuilt, so the next difference
        // starts from the same place on both sides.
        prev = s;
    }
    return withChecksum(std::move(out));
}

std::string GhostTrack::withChecksum(std::string body) {
    uint32_t sum = checksum(body);
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>((sum >> (8 * i)) & 0xFF));
    return body;
}

std::optional<GhostTrack> GhostTrack::decode(std::string_view bytes, std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<GhostTrack> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (bytes.size() > kMaxBytes) return refuse("too large for a ghost track");
    // The shortest input let through is nine bytes: magic, format and checksum. This also keeps
    // the subtraction of four below from wrapping.
    if (bytes.size() < sizeof kMagic + 5 || !std::equal(kMagic, kMagic + 4, bytes.begin())) return refuse("not a ghost track");
    std::string_view body = bytes.substr(0, bytes.size() - 4);
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i)
        sum |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[bytes.size() - 4 + static_cast<size_t>(i)])) << (8 * i);
    if (checksum(body) != sum) return refuse("damaged or truncated (its checksum does not match)");
    try {
        Reader in(body);
        for (size_t i = 0; i < sizeof kMagic; ++i) in.byte();
        if (in.byte() != kFormat) throw Fault{"made by a newer game"};
        GhostTrack track;
        track.name = in.text(kMaxNameBytes);
        track.height = unzigzag(in.varint());
        size_t stateCount = in.byte();
        if (stateCount > kMaxStates) throw Fault{"too many animation states"};
        for (size_t i = 0; i < stateCount; ++i) track.states.push_back(in.text(kMaxStateNameBytes));
        uint32_t count = in.varint();
        if (count == 0) throw Fault{"holds no step of a run"};
        if (count > kMaxSamples) throw Fault{"longer than any run"};
        // Each sample takes at least two bytes: a count past what the bytes can hold is a lie.
        if (count > body.size()) throw Fault{"truncated"};
        track.samples.reserve(count);
        Sample prev;
        for (uint32_t i = 0; i < count; ++i) {
            Sample s;
            // A step without the change bit keeps the flags of the sample before it.
            uint8_t f = flags(prev);
            if (i == 0) {
                s.x = coordinate(unzigzag(in.varint()));
                s.y = coordinate(unzigzag(in.varint()));
                f = in.byte();
            } else {
                uint32_t dx = in.varint();
                // Added in 64 bits, so a huge step is caught by the range check before it can
                // overflow.
                s.x = coordinate(static_cast<int64_t>(prev.x) + unzigzag(dx >> 1));
                s.y = coordinate(static_cast<int64_t>(prev.y) + unzigzag(in.varint()));
                if (dx & 1) f = in.byte();
            }
            s.facingLeft = (f & kFacingBit) != 0;
            s.state = f & kStateMask;
            // Bits 5 and 6 must be zero, and an index must have a name, unless the track names no
            // states at all; at() then leaves the pose's state empty.
            if ((f & ~(kFacingBit | kStateMask)) != 0 || (s.state >= stateCount && stateCount > 0))
                throw Fault{"an animation state is unknown"};
            track.samples.push_back(s);
            prev = s;
        }
        if (in.at() != body.size()) throw Fault{"has bytes after its last step"};
        return track;
    } catch (const Fault& f) {
        return refuse(f.why);
    }
}

}  // namespace vs
