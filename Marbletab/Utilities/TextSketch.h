#pragma once

#include <QStringView>

#include <array>

// Which case-folded UTF-16 units a text holds, and which pairs of adjacent ones, in 32 bytes. A
// text whose sketch lacks a bit of a needle's sketch cannot contain the needle under
// platform::containsIgnoringCase(), so most texts are ruled out without being read. The letters a–z and
// the digits have a bit each: for a needle that is one of them, the bit is the whole answer.
// Other units and all pairs share bits. Needles holding surrogates are compared by code point
// and take no sketch.
class TextSketch {
public:
    void add(QStringView text);
    static TextSketch of(QStringView text)
    {
        TextSketch sketch;
        sketch.add(text);
        return sketch;
    }

    // Whether `needle` can be decided by sketches.
    static bool isUsable(QStringView needle);
    // For a usable needle: one unit that its bit decides exactly.
    static bool decidesAlone(QStringView needle);

    // Whether a text with this sketch may contain a needle with the sketch `needle`.
    bool mayContain(const TextSketch& needle) const
    {
        return (needle.units_ & ~units_) == 0 && (needle.pairs_[0] & ~pairs_[0]) == 0
               && (needle.pairs_[1] & ~pairs_[1]) == 0 && (needle.pairs_[2] & ~pairs_[2]) == 0;
    }

    friend bool operator==(const TextSketch&, const TextSketch&) = default;

private:
    quint64 units_ = 0;
    std::array<quint64, 3> pairs_{};
};
