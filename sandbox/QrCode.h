#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <optional>

namespace sandbox {

// The module matrix of a QR code (model 2) holding a text in byte mode at error correction
// level L, in the smallest version that fits, with the data mask of the lowest penalty, as a
// QR code writer is required to choose it. The text is announced as UTF-8 (ECI 26), as the
// sandbox's pictures always were, so a reader hands back the bytes as given.
//
// Written for speed: a large sandbox history draws one per charge, and a general-purpose
// writer spent about a millisecond on each, mostly scoring the eight masks module by module.
// Here the fixed parts of each version are laid out once, and the masks are scored on rows
// and columns held as bit sets.
class QrCode {
public:
    static std::optional<QrCode> encode(QByteArrayView text);

    int version() const { return m_version; }
    int size() const { return m_size; } // modules per side, without the quiet zone
    int mask() const { return m_mask; }
    bool isDark(int x, int y) const { return (m_rows.at(y * m_words + (x + Pad) / 64) >> ((x + Pad) % 64)) & 1u; }

    // count modules of row y from x = from - Pad on: bit j is the module at from - Pad + j,
    // 1 = dark. The Pad modules beyond each side read as light. count divides 64 and from is a
    // multiple of it, so the modules never straddle two words.
    uint32_t rowBits(int y, int from, int count) const
    {
        const uint64_t word = m_rows.at(qsizetype(y) * m_words + from / 64);
        return uint32_t((word >> (from % 64)) & ((uint64_t(1) << count) - 1));
    }

    // Left and right of each row, and above and below each column, four light modules that
    // are not part of the code: the finder-like pattern rule looks that far past the edge.
    static constexpr int Pad = 4;

private:
    QrCode() = default;

    int m_version = 0;
    int m_size = 0;
    int m_mask = 0;
    int m_words = 1;        // 64-bit words per row
    QList<uint64_t> m_rows; // bit (x + Pad) of row y's words: the module at (x, y) is dark
};

} // namespace sandbox
