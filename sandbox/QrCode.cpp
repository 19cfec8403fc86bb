#include "sandbox/QrCode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace sandbox {

namespace {

constexpr int MinVersion = 1;
constexpr int MaxVersion = 40;
constexpr int Pad = QrCode::Pad;

// Level L: error correction codewords per block, and blocks, by version.
constexpr std::array<int, 41> EccPerBlock = {0,  7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26,
                                             30, 22, 24, 28, 30, 28, 28, 28, 28, 30, 30, 26, 28, 30,
                                             30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30};
constexpr std::array<int, 41> BlockCount = {0,  1,  1,  1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,
                                            4,  6,  6,  6,  6,  7,  8,  8,  9,  9,  10, 12, 12, 12,
                                            13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25};
constexpr int LevelLBits = 1; // the two bits of level L in the format information

int rawDataModules(int version)
{
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int align = version / 7 + 2;
        modules -= (25 * align - 10) * align - 55;
        if (version >= 7)
            modules -= 36;
    }
    return modules;
}

int dataCodewords(int version)
{
    return rawDataModules(version) / 8 - EccPerBlock[version] * BlockCount[version];
}

// GF(2^8) with the polynomial x^8 + x^4 + x^3 + x^2 + 1.
struct Galois {
    std::array<uint8_t, 512> exp{};
    std::array<int, 256> log{};
    Galois()
    {
        int value = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = uint8_t(value);
            log[value] = i;
            value <<= 1;
            if (value & 0x100)
                value ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
    }
    uint8_t multiply(uint8_t a, uint8_t b) const { return a && b ? exp[log[a] + log[b]] : 0; }
};

const Galois &galois()
{
    static const Galois field;
    return field;
}

bool maskBit(int mask, int x, int y)
{
    switch (mask) {
    case 0:
        return (x + y) % 2 == 0;
    case 1:
        return y % 2 == 0;
    case 2:
        return x % 3 == 0;
    case 3:
        return (x + y) % 3 == 0;
    case 4:
        return (x / 3 + y / 2) % 2 == 0;
    case 5:
        return x * y % 2 + x * y % 3 == 0;
    case 6:
        return (x * y % 2 + x * y % 3) % 2 == 0;
    default:
        return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

// The fifteen format bits for level L and a mask: BCH(15, 5), then the fixed xor pattern.
int formatBits(int mask)
{
    const int data = LevelLBits << 3 | mask;
    int remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    return (data << 10 | remainder) ^ 0x5412;
}

// Everything about a version that does not depend on the text, made once per version.
struct Layout {
    int version = 0;
    int size = 0;
    int words = 1;
    std::vector<uint16_t> dataX, dataY; // non-function modules in placement order
    // Where each of them sits in the row and column bit sets: word index and bit.
    std::vector<uint32_t> rowWord, colWord;
    std::vector<uint8_t> rowShift, colShift;
    // Per row (and per column), words bits: dark function modules, and for each mask the data
    // modules it inverts, and the dark format modules it brings.
    std::vector<uint64_t> baseRows, baseCols;
    std::array<std::vector<uint64_t>, 8> maskRows, maskCols, formatRows, formatCols;
    // Error correction: factor * divisor for every factor, EccPerBlock bytes each in rows of
    // EccRow (zeros after), so a step of the division is a few word-wide xors.
    static constexpr int EccRow = 32;
    std::vector<uint8_t> eccTable;

    explicit Layout(int v);

private:
    std::vector<int8_t> grid; // -1 free, 0 light function module, 1 dark function module
    void set(int x, int y, bool dark) { grid[std::size_t(y * size + x)] = dark ? 1 : 0; }
    void finder(int cx, int cy);
    void alignment(int cx, int cy);
    static void setBit(std::vector<uint64_t> &bits, int words, int line, int position)
    {
        bits[std::size_t(line * words + (position + Pad) / 64)] |= uint64_t(1) << ((position + Pad) % 64);
    }
};

void Layout::finder(int cx, int cy)
{
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            const int x = cx + dx;
            const int y = cy + dy;
            const int distance = std::max(std::abs(dx), std::abs(dy));
            if (x >= 0 && x < size && y >= 0 && y < size)
                set(x, y, distance != 2 && distance != 4);
        }
    }
}

void Layout::alignment(int cx, int cy)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
            set(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }
}

Layout::Layout(int v)
    : version(v)
    , size(17 + 4 * v)
    , words((17 + 4 * v + 2 * Pad + 63) / 64)
    , grid(std::size_t((17 + 4 * v) * (17 + 4 * v)), -1)
{
    for (int i = 0; i < size; ++i) {
        set(6, i, i % 2 == 0);
        set(i, 6, i % 2 == 0);
    }
    finder(3, 3);
    finder(size - 4, 3);
    finder(3, size - 4);
    if (version > 1) {
        const int count = version / 7 + 2;
        const int step = (version * 8 + count * 3 + 5) / (count * 4 - 4) * 2;
        std::vector<int> positions(static_cast<std::size_t>(count));
        positions[0] = 6;
        for (int i = count - 1, position = size - 7; i >= 1; --i, position -= step)
            positions[std::size_t(i)] = position;
        for (int i = 0; i < count; ++i) {
            for (int j = 0; j < count; ++j) {
                if ((i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0))
                    continue; // the finder patterns' corners
                alignment(positions[std::size_t(i)], positions[std::size_t(j)]);
            }
        }
    }
    // The format areas are function modules too; their bits depend on the mask.
    std::vector<std::pair<int, int>> formatModules; // (x, y) of bit i, twice
    for (int i = 0; i <= 5; ++i)
        formatModules.push_back({8, i});
    formatModules.push_back({8, 7});
    formatModules.push_back({8, 8});
    formatModules.push_back({7, 8});
    for (int i = 9; i < 15; ++i)
        formatModules.push_back({14 - i, 8});
    for (int i = 0; i < 8; ++i)
        formatModules.push_back({size - 1 - i, 8});
    for (int i = 8; i < 15; ++i)
        formatModules.push_back({8, size - 15 + i});
    for (const auto &[x, y] : formatModules)
        set(x, y, false);
    set(8, size - 8, true);
    if (version >= 7) {
        int remainder = version;
        for (int i = 0; i < 12; ++i)
            remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25);
        const long bits = long(version) << 12 | remainder;
        for (int i = 0; i < 18; ++i) {
            const bool dark = (bits >> i) & 1;
            const int a = size - 11 + i % 3;
            const int b = i / 3;
            set(a, b, dark);
            set(b, a, dark);
        }
    }

    // Data modules in placement order: pairs of columns from the right, up and down in turn,
    // stepping over the vertical timing pattern.
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int vertical = 0; vertical < size; ++vertical) {
            const int y = upward ? size - 1 - vertical : vertical;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (grid[std::size_t(y * size + x)] < 0) {
                    dataX.push_back(uint16_t(x));
                    dataY.push_back(uint16_t(y));
                }
            }
        }
    }

    for (std::size_t i = 0; i < dataX.size(); ++i) {
        rowWord.push_back(uint32_t(dataY[i] * words + (dataX[i] + Pad) / 64));
        rowShift.push_back(uint8_t((dataX[i] + Pad) % 64));
        colWord.push_back(uint32_t(dataX[i] * words + (dataY[i] + Pad) / 64));
        colShift.push_back(uint8_t((dataY[i] + Pad) % 64));
    }

    const std::size_t lineWords = std::size_t(size * words);
    baseRows.assign(lineWords, 0);
    baseCols.assign(lineWords, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (grid[std::size_t(y * size + x)] == 1) {
                setBit(baseRows, words, y, x);
                setBit(baseCols, words, x, y);
            }
        }
    }
    for (int mask = 0; mask < 8; ++mask) {
        maskRows[mask].assign(lineWords, 0);
        maskCols[mask].assign(lineWords, 0);
        formatRows[mask].assign(lineWords, 0);
        formatCols[mask].assign(lineWords, 0);
        for (std::size_t i = 0; i < dataX.size(); ++i) {
            if (maskBit(mask, dataX[i], dataY[i])) {
                setBit(maskRows[mask], words, dataY[i], dataX[i]);
                setBit(maskCols[mask], words, dataX[i], dataY[i]);
            }
        }
        const int bits = formatBits(mask);
        for (std::size_t i = 0; i < formatModules.size(); ++i) {
            if ((bits >> (i % 15)) & 1) {
                const auto [x, y] = formatModules[i];
                setBit(formatRows[mask], words, y, x);
                setBit(formatCols[mask], words, x, y);
            }
        }
    }

    // The generator polynomial of degree EccPerBlock (roots 2^0 … 2^(degree-1)), highest
    // coefficient left out, and its multiples.
    const Galois &field = galois();
    const int degree = EccPerBlock[version];
    std::vector<uint8_t> divisor(std::size_t(degree), 0);
    divisor[std::size_t(degree - 1)] = 1;
    uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (int j = 0; j < degree; ++j) {
            divisor[std::size_t(j)] = field.multiply(divisor[std::size_t(j)], root);
            if (j + 1 < degree)
                divisor[std::size_t(j)] ^= divisor[std::size_t(j + 1)];
        }
        root = field.multiply(root, 2);
    }
    eccTable.assign(std::size_t(256 * EccRow), 0);
    for (int factor = 0; factor < 256; ++factor) {
        for (int j = 0; j < degree; ++j)
            eccTable[std::size_t(factor * EccRow + j)] = field.multiply(divisor[std::size_t(j)], uint8_t(factor));
    }
    grid.clear();
    grid.shrink_to_fit();
}

const Layout &layout(int version)
{
    static std::array<std::once_flag, MaxVersion + 1> once;
    static std::array<std::unique_ptr<Layout>, MaxVersion + 1> layouts;
    std::call_once(once[std::size_t(version)],
                   [version] { layouts[std::size_t(version)] = std::make_unique<Layout>(version); });
    return *layouts[std::size_t(version)];
}

// A fixed number of 64-bit words, bit 0 of word 0 first, with the shifts the penalty needs.
// With Fast, counting uses the processor's popcount instruction (the caller is compiled for it).
template <int W, bool Fast = false> struct Bits {
    std::array<uint64_t, W> w{};

    [[gnu::always_inline]] static Bits load(const uint64_t *words)
    {
        Bits bits;
        std::copy(words, words + W, bits.w.begin());
        return bits;
    }
    [[gnu::always_inline]] Bits operator&(const Bits &o) const
    {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = w[i] & o.w[i];
        return r;
    }
    [[gnu::always_inline]] Bits operator|(const Bits &o) const
    {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = w[i] | o.w[i];
        return r;
    }
    [[gnu::always_inline]] Bits operator^(const Bits &o) const
    {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = w[i] ^ o.w[i];
        return r;
    }
    [[gnu::always_inline]] Bits operator~() const
    {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = ~w[i];
        return r;
    }
    // Bit b of the result is bit b + k (down) or b - k (up); 0 < k < 64.
    [[gnu::always_inline]] Bits down(int k) const
    {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = (w[i] >> k) | (i + 1 < W ? w[i + 1] << (64 - k) : 0);
        return r;
    }
    [[gnu::always_inline]] Bits up(int k) const
    {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = (w[i] << k) | (i > 0 ? w[i - 1] >> (64 - k) : 0);
        return r;
    }
    [[gnu::always_inline]] int count() const
    {
        int n = 0;
        for (int i = 0; i < W; ++i)
            n += Fast ? __builtin_popcountll(w[i]) : ones(w[i]);
        return n;
    }
    // Counted in place: without a popcount instruction in the build's target, std::popcount
    // is a library call, which made scoring the masks half as fast.
    static int ones(uint64_t v)
    {
        v = v - ((v >> 1) & 0x5555555555555555ull);
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return int((v * 0x0101010101010101ull) >> 56);
    }
};

// Bits Pad … Pad + count - 1 set.
template <int W, bool Fast> Bits<W, Fast> span(int count)
{
    Bits<W, Fast> bits;
    for (int b = Pad; b < Pad + count; ++b)
        bits.w[std::size_t(b / 64)] |= uint64_t(1) << (b % 64);
    return bits;
}

// Runs of five or more alike (3 + the length beyond five) and finder-like 1:1:3:1:1 patterns
// with four light modules on either side (40 each) in one line.
template <int W, bool Fast>
[[gnu::always_inline]] inline int linePenalty(const Bits<W, Fast> &line, const Bits<W, Fast> &pairs)
{
    using B = Bits<W, Fast>;
    const B alike = ~(line ^ line.down(1)) & pairs;
    const B fiveAlike = alike & alike.down(1) & alike.down(2) & alike.down(3);
    int penalty = fiveAlike.count() + 2 * (fiveAlike & ~fiveAlike.up(1)).count();
    const B finder = line & ~line.down(1) & line.down(2) & line.down(3) & line.down(4) & ~line.down(5) & line.down(6);
    const B lightBefore = ~(line.up(1) | line.up(2) | line.up(3) | line.up(4));
    const B lightAfter = ~(line.down(7) | line.down(8) | line.down(9) | line.down(10));
    penalty += 40 * (finder & (lightBefore | lightAfter)).count();
    return penalty;
}

template <int W, bool Fast>
[[gnu::always_inline]] inline int chooseMask(const Layout &lay, const std::vector<uint64_t> &dataRows,
                                             const std::vector<uint64_t> &dataCols, std::vector<uint64_t> &chosenRows)
{
    using B = Bits<W, Fast>;
    const int n = lay.size;
    const B pairs = span<W, Fast>(n - 1);
    int best = -1;
    int bestPenalty = 0;
    std::vector<B> rows(static_cast<std::size_t>(n));
    for (int mask = 0; mask < 8; ++mask) {
        int penalty = 0;
        int dark = 0;
        for (int y = 0; y < n; ++y) {
            const std::size_t at = std::size_t(y * W);
            rows[std::size_t(y)] = B::load(&lay.baseRows[at]) ^ B::load(&dataRows[at]) ^
                                   B::load(&lay.maskRows[mask][at]) ^ B::load(&lay.formatRows[mask][at]);
            const B column = B::load(&lay.baseCols[at]) ^ B::load(&dataCols[at]) ^ B::load(&lay.maskCols[mask][at]) ^
                             B::load(&lay.formatCols[mask][at]);
            penalty += linePenalty<W, Fast>(rows[std::size_t(y)], pairs) + linePenalty<W, Fast>(column, pairs);
            dark += rows[std::size_t(y)].count();
        }
        // 2×2 blocks alike, 3 each.
        for (int y = 0; y + 1 < n; ++y) {
            const B &top = rows[std::size_t(y)];
            const B vertical = ~(top ^ rows[std::size_t(y + 1)]);
            penalty += 3 * (vertical & vertical.down(1) & ~(top ^ top.down(1)) & pairs).count();
        }
        // 10 for every full 5 % the dark share lies away from half.
        const int total = n * n;
        penalty += std::abs(dark * 2 - total) * 10 / total * 10;
        if (best < 0 || penalty < bestPenalty) {
            best = mask;
            bestPenalty = penalty;
            chosenRows.resize(std::size_t(n * W));
            for (int y = 0; y < n; ++y)
                std::copy(rows[std::size_t(y)].w.begin(), rows[std::size_t(y)].w.end(),
                          &chosenRows[std::size_t(y * W)]);
        }
    }
    return best;
}

using MaskChooser = int (*)(const Layout &, const std::vector<uint64_t> &, const std::vector<uint64_t> &,
                            std::vector<uint64_t> &);

template <int W>
int chooseMaskPortable(const Layout &lay, const std::vector<uint64_t> &dataRows, const std::vector<uint64_t> &dataCols,
                       std::vector<uint64_t> &chosenRows)
{
    return chooseMask<W, false>(lay, dataRows, dataCols, chosenRows);
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same, built for processors with popcount (nearly all in use), chosen at run time.
template <int W>
[[gnu::target("popcnt")]] int chooseMaskPopcount(const Layout &lay, const std::vector<uint64_t> &dataRows,
                                                 const std::vector<uint64_t> &dataCols,
                                                 std::vector<uint64_t> &chosenRows)
{
    return chooseMask<W, true>(lay, dataRows, dataCols, chosenRows);
}

template <int W> MaskChooser maskChooser()
{
    static const bool popcount = __builtin_cpu_supports("popcnt");
    return popcount ? &chooseMaskPopcount<W> : &chooseMaskPortable<W>;
}
#else
template <int W> MaskChooser maskChooser()
{
    return &chooseMaskPortable<W>;
}
#endif

// A 64 × 64 bit matrix transposed in place: bit j of word i becomes bit i of word j.
void transpose(std::array<uint64_t, 64> &a)
{
    uint64_t mask = 0x00000000FFFFFFFFull;
    for (int j = 32; j != 0; j >>= 1, mask ^= mask << j) {
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const uint64_t t = ((a[std::size_t(k)] >> j) ^ a[std::size_t(k | j)]) & mask;
            a[std::size_t(k)] ^= t << j;
            a[std::size_t(k | j)] ^= t;
        }
    }
}

// Bits most significant first, as the QR data stream is read.
class BitWriter {
public:
    explicit BitWriter(std::size_t bytes) { m_bytes.reserve(bytes + 8); }
    void put(uint32_t value, int count) // count: at most 32
    {
        if (m_pending == 0 && count == 8) { // the text's bytes, after a header of whole bytes
            m_bytes.push_back(uint8_t(value));
            m_bits += 8;
            return;
        }
        m_buffer = (m_buffer << count) | (value & ((uint64_t(1) << count) - 1));
        m_pending += count;
        m_bits += std::size_t(count);
        while (m_pending >= 8) {
            m_pending -= 8;
            m_bytes.push_back(uint8_t(m_buffer >> m_pending));
        }
    }
    std::size_t bits() const { return m_bits; }
    // The bytes written, the last one filled up with zeros.
    std::vector<uint8_t> &bytes()
    {
        if (m_pending > 0) {
            m_bytes.push_back(uint8_t(m_buffer << (8 - m_pending)));
            m_pending = 0;
        }
        return m_bytes;
    }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_buffer = 0;
    int m_pending = 0;
    std::size_t m_bits = 0;
};

} // namespace

std::optional<QrCode> QrCode::encode(QByteArrayView text)
{
    const std::size_t headerBits = 12 + 4; // ECI and byte mode
    int version = MinVersion;
    for (; version <= MaxVersion; ++version) {
        const std::size_t countBits = version <= 9 ? 8 : 16;
        if (std::size_t(text.size()) < (std::size_t(1) << countBits) &&
            headerBits + countBits + 8 * std::size_t(text.size()) <= std::size_t(dataCodewords(version)) * 8)
            break;
    }
    if (version > MaxVersion)
        return std::nullopt;
    const Layout &lay = layout(version);
    const int capacity = dataCodewords(version);

    BitWriter bits(static_cast<std::size_t>(capacity));
    bits.put(0b0111, 4); // ECI
    bits.put(26, 8);     // UTF-8
    bits.put(0b0100, 4); // byte mode
    bits.put(uint32_t(text.size()), version <= 9 ? 8 : 16);
    for (char c : text)
        bits.put(uchar(c), 8);
    bits.put(0, int(std::min<std::size_t>(4, std::size_t(capacity) * 8 - bits.bits())));
    std::vector<uint8_t> data = std::move(bits.bytes());
    for (uint8_t pad = 0xEC; data.size() < std::size_t(capacity); pad ^= 0xEC ^ 0x11)
        data.push_back(pad);

    // Split into blocks (the short ones first), add each block's error correction, interleave.
    const int blocks = BlockCount[version];
    const int ecc = EccPerBlock[version];
    const int raw = rawDataModules(version) / 8;
    const int shortBlocks = blocks - raw % blocks;
    const int shortLength = raw / blocks; // codewords of a short block, error correction included
    std::vector<uint8_t> codewords(static_cast<std::size_t>(raw));
    // The remainder as four little-endian words: byte 0 is the next to leave.
    std::array<uint64_t, Layout::EccRow / 8> remainder{};
    for (int block = 0, start = 0; block < blocks; ++block) {
        const int length = shortLength - ecc + (block < shortBlocks ? 0 : 1);
        remainder.fill(0);
        for (int i = 0; i < length; ++i) {
            const uint8_t factor = data[std::size_t(start + i)] ^ uint8_t(remainder[0]);
            const uint8_t *multiple = &lay.eccTable[std::size_t(factor) * Layout::EccRow];
            for (std::size_t w = 0; w < remainder.size(); ++w) {
                uint64_t product;
                std::memcpy(&product, multiple + 8 * w, 8);
                const uint64_t next = w + 1 < remainder.size() ? remainder[w + 1] << 56 : 0;
                remainder[w] = ((remainder[w] >> 8) | next) ^ product;
            }
        }
        for (int i = 0; i < length; ++i) {
            // Data codeword i of every block comes before codeword i + 1 of any; a long block's
            // extra last codeword comes after the short blocks' last ones.
            const int index =
                i < shortLength - ecc ? i * blocks + block : (shortLength - ecc) * blocks + (block - shortBlocks);
            codewords[std::size_t(index)] = data[std::size_t(start + i)];
        }
        const int dataTotal = capacity;
        for (int i = 0; i < ecc; ++i)
            codewords[std::size_t(dataTotal + i * blocks + block)] =
                uint8_t(remainder[std::size_t(i / 8)] >> (8 * (i % 8)));
        start += length;
    }

    std::vector<uint64_t> dataRows(std::size_t(lay.size * lay.words), 0);
    std::vector<uint64_t> dataCols(dataRows.size(), 0);
    const std::size_t dataBits = std::min(lay.dataX.size(), codewords.size() * 8);
    if (lay.words == 1) {
        // Rows, then columns as their transpose: setting each bit in both made a chain of
        // writes to the same column words that took longer than the rest of the encoding.
        for (std::size_t i = 0; i < dataBits; ++i)
            dataRows[lay.rowWord[i]] |= uint64_t((codewords[i >> 3] >> (7 - (i & 7))) & 1) << lay.rowShift[i];
        std::array<uint64_t, 64> square{};
        std::copy(dataRows.begin(), dataRows.end(), square.begin() + Pad);
        transpose(square);
        std::copy(square.begin() + Pad, square.begin() + Pad + lay.size, dataCols.begin());
    } else {
        for (std::size_t i = 0; i < dataBits; ++i) {
            const uint64_t bit = (codewords[i >> 3] >> (7 - (i & 7))) & 1;
            dataRows[lay.rowWord[i]] |= bit << lay.rowShift[i];
            dataCols[lay.colWord[i]] |= bit << lay.colShift[i];
        }
    }

    QrCode code;
    code.m_version = version;
    code.m_size = lay.size;
    code.m_words = lay.words;
    std::vector<uint64_t> rows;
    switch (lay.words) {
    case 1:
        code.m_mask = maskChooser<1>()(lay, dataRows, dataCols, rows);
        break;
    case 2:
        code.m_mask = maskChooser<2>()(lay, dataRows, dataCols, rows);
        break;
    default:
        code.m_mask = maskChooser<3>()(lay, dataRows, dataCols, rows);
        break;
    }
    code.m_rows = QList<uint64_t>(rows.begin(), rows.end());
    return code;
}

} // namespace sandbox
