#include "sandbox/QrImage.h"

#include "sandbox/QrCode.h"

#include <QImage>
#include <QtEndian>

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <numeric>
#include <optional>
#include <vector>

namespace sandbox {

namespace {

constexpr int QuietZone = 4; // modules
static_assert(QuietZone == QrCode::Pad, "rows are read with their quiet zone from the code's padding");

// One compressor per thread, kept between pictures: setting one up costs more than a picture.
class Deflater {
public:
    Deflater()
    {
        // Run-length matching: a QR picture's rows are runs of light and dark, and each module row
        // is repeated as "same as above" lines, which are runs of zeros.
        m_ok = deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE) == Z_OK;
    }
    ~Deflater()
    {
        if (m_ok)
            deflateEnd(&m_stream);
    }
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;

    // The zlib stream of data appended to out, or false.
    bool compress(const QByteArray &data, QByteArray &out)
    {
        if (!m_ok || deflateReset(&m_stream) != Z_OK)
            return false;
        const qsizetype start = out.size();
        out.resize(start + qsizetype(deflateBound(&m_stream, uLong(data.size()))));
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        m_stream.avail_in = uInt(data.size());
        m_stream.next_out = reinterpret_cast<Bytef *>(out.data() + start);
        m_stream.avail_out = uInt(out.size() - start);
        const bool done = deflate(&m_stream, Z_FINISH) == Z_STREAM_END;
        out.resize(start + qsizetype(m_stream.total_out));
        return done;
    }

private:
    z_stream m_stream{};
    bool m_ok = false;
};

void appendBigEndian(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

// A PNG chunk: length, type, data, CRC of type and data.
void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, quint32(data.size()));
    const qsizetype typeAt = out.size();
    out.append(type, 4);
    out.append(data);
    const auto *crcFrom = reinterpret_cast<const Bytef *>(out.constData() + typeAt);
    appendBigEndian(out, quint32(crc32(crc32(0, nullptr, 0), crcFrom, uInt(out.size() - typeAt))));
}

// The zlib stream of a QR picture's PNG lines, written directly. The lines have a known
// shape: each module row is one line of pixels (filter 0), then scale - 1 lines "same as the
// line above" (filter 2, all zeros), and a module row often equals the one above it. So the
// stream is the first line of each module row as literals, the repeated lines as copies of
// the previous module row's, all in one block with Huffman codes made for this picture.
// A general compressor spent about 20 µs a picture searching for what is known here.
class LineDeflater {
public:
    // rows: the first line of each module row (filter byte and pixels), lineBytes each.

private:
    static constexpr std::array<uint16_t, 29> LengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                            15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                            67, 83, 99, 115, 131, 163, 195, 227, 258};
    static constexpr std::array<uint8_t, 29> LengthBits = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    // The length code (less 257) of every copy length from 3 to 258.
    static constexpr std::array<uint8_t, 259> LengthCode = [] {
        std::array<uint8_t, 259> codes{};
        for (int length = 3, code = 0; length <= 258; ++length) {
            while (code + 1 < 29 && LengthBase[std::size_t(code + 1)] <= length)
                ++code;
            codes[std::size_t(length)] = uint8_t(code);
        }
        return codes;
    }();
    static constexpr std::array<uint16_t, 30> DistBase = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static constexpr std::array<uint8_t, 30> DistBits = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

public:
    // A line's pixels as groups of whole modules that fill whole bytes (4 modules, 3 bytes at
    // 6 pixels a module), each sent as one table entry instead of byte by byte.
    struct Groups {
        int modules = 0; // per group; 0: no groups, every byte on its own
        int bytes = 0;
        int perLine = 0;
        const uint8_t *index = nullptr; // perLine entries a module row: which group (bit j: module j dark)
        std::vector<uint8_t> table;     // bytes of each group, 1 << modules entries
    };
    // modules: of a line, quiet zone included.
    static std::optional<QByteArray> compress(const QByteArray &rows, int lineBytes, int scale, const Groups &groups,
                                              int modules);

private:
    // Huffman codes of a block, the block's header (after its first three bits) and each
    // group's codes joined.
    struct Codes {
        std::vector<uint8_t> litLengths, distLengths;
        std::vector<uint16_t> litCodes, distCodes;
        std::vector<std::pair<uint32_t, int>> header;
        std::vector<uint64_t> groupCode;
        std::vector<uint8_t> groupLength;
    };
    static std::optional<Codes> makeCodes(const std::vector<uint32_t> &litCounts,
                                          const std::vector<uint32_t> &distCounts, const Groups &groups);
    // Adds the symbols of these lines to the counts.
    static void count(const QByteArray &rows, int lineBytes, int scale, const Groups &groups,
                      std::vector<uint32_t> &litCounts, std::vector<uint32_t> &distCounts);
    static const std::optional<Codes> &sharedCodes(int lineBytes, int scale, const Groups &groups, int modules);
    // The block written with these codes, or nothing when the picture has a symbol they lack.
    static std::optional<QByteArray> written(const QByteArray &rows, int lineBytes, int scale, const Groups &groups,
                                             const Codes &codes, uLong adler);

    // Calls literal(byte), group(index) and match(lengthCode, lengthExtra, distCode, distExtra)
    // for the whole picture, in order; the same walk counts the symbols and then writes them.
    template <typename Literal, typename Group, typename Match>
    static void walk(const QByteArray &rows, int lineBytes, int scale, const Groups &groups, Literal literal,
                     Group group, Match match);
    template <typename Match> static void copy(int length, int distance, Match &match);
};

template <typename Match> void LineDeflater::copy(int length, int distance, Match &match)
{
    // Distance code: two per power of two beyond 4, told apart by the next bit down.
    int d = distance - 1;
    if (d >= 4) {
        const int top = 31 - __builtin_clz(unsigned(d));
        d = 2 * top + ((d >> (top - 1)) & 1);
    }
    const int distExtra = distance - DistBase[std::size_t(d)];
    while (length > 0) {
        int part = std::min(length, 258);
        if (length - part > 0 && length - part < 3)
            part = length - 3; // leave a remainder a copy can still take
        const int l = LengthCode[std::size_t(part)];
        match(l, part - LengthBase[std::size_t(l)], d, distExtra);
        length -= part;
    }
}

template <typename Literal, typename Group, typename Match>
void LineDeflater::walk(const QByteArray &rows, int lineBytes, int scale, const Groups &groups, Literal literal,
                        Group group, Match match)
{
    const int moduleRows = int(rows.size() / lineBytes);
    const int block = lineBytes * scale; // bytes of one module row in the PNG data
    for (int r = 0; r < moduleRows; ++r) {
        const char *line = rows.constData() + qsizetype(r) * lineBytes;
        if (r > 0 && std::memcmp(line, line - lineBytes, size_t(lineBytes)) == 0) {
            copy(lineBytes, block, match);
        } else {
            literal(uchar(line[0]));
            const uint8_t *index = groups.index + qsizetype(r) * groups.perLine;
            for (int k = 0; k < groups.perLine; ++k)
                group(index[k]);
            for (int i = 1 + groups.perLine * groups.bytes; i < lineBytes; ++i)
                literal(uchar(line[i]));
        }
        if (scale == 1)
            continue;
        if (r > 0) {
            copy(lineBytes * (scale - 1), block, match);
        } else {
            literal(2);
            literal(0);
            copy(lineBytes - 2, 1, match);
            if (scale > 2)
                copy(lineBytes * (scale - 2), lineBytes, match);
        }
    }
}

// Code lengths (at most limit bits) of a Huffman code for these counts, or nothing when the
// lengths would exceed the limit. Two symbols at least get a code, so the code is complete.
std::optional<std::vector<uint8_t>> huffmanLengths(std::vector<uint32_t> counts, int limit)
{
    int used = 0;
    for (uint32_t c : counts)
        used += c > 0;
    for (std::size_t i = 0; used < 2 && i < counts.size(); ++i) {
        if (counts[i] == 0) {
            counts[i] = 1;
            ++used;
        }
    }
    struct Node {
        uint64_t weight;
        int left, right; // children, or -1 and the symbol in right
    };
    std::vector<Node> nodes;
    std::vector<int> open;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > 0) {
            nodes.push_back({counts[i], -1, int(i)});
            open.push_back(int(nodes.size() - 1));
        }
    }
    auto heavier = [&nodes](int a, int b) { return nodes[std::size_t(a)].weight > nodes[std::size_t(b)].weight; };
    std::make_heap(open.begin(), open.end(), heavier);
    while (open.size() > 1) {
        std::pop_heap(open.begin(), open.end(), heavier);
        const int a = open.back();
        open.pop_back();
        std::pop_heap(open.begin(), open.end(), heavier);
        const int b = open.back();
        open.pop_back();
        nodes.push_back({nodes[std::size_t(a)].weight + nodes[std::size_t(b)].weight, a, b});
        open.push_back(int(nodes.size() - 1));
        std::push_heap(open.begin(), open.end(), heavier);
    }
    std::vector<uint8_t> lengths(counts.size(), 0);
    std::vector<std::pair<int, int>> stack = {{open.front(), 0}};
    while (!stack.empty()) {
        const auto [index, depth] = stack.back();
        stack.pop_back();
        const Node &node = nodes[std::size_t(index)];
        if (node.left < 0) {
            if (depth > limit)
                return std::nullopt;
            lengths[std::size_t(node.right)] = uint8_t(depth);
        } else {
            stack.push_back({node.left, depth + 1});
            stack.push_back({node.right, depth + 1});
        }
    }
    return lengths;
}

// Canonical codes for code lengths, bit-reversed as deflate sends them.
std::vector<uint16_t> canonicalCodes(const std::vector<uint8_t> &lengths)
{
    std::array<int, 16> perLength{};
    for (uint8_t l : lengths)
        ++perLength[l];
    perLength[0] = 0;
    std::array<int, 16> next{};
    int code = 0;
    for (int bits = 1; bits < 16; ++bits) {
        code = (code + perLength[std::size_t(bits - 1)]) << 1;
        next[std::size_t(bits)] = code;
    }
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const int l = lengths[i];
        if (l == 0)
            continue;
        int value = next[std::size_t(l)]++;
        int reversed = 0;
        for (int b = 0; b < l; ++b) {
            reversed = (reversed << 1) | (value & 1);
            value >>= 1;
        }
        codes[i] = uint16_t(reversed);
    }
    return codes;
}

// Bits least significant first into a buffer sized beforehand, with 8 bytes to spare.
class BitSink {
public:
    explicit BitSink(char *out)
        : m_out(out)
    {
    }
    // count: at most 56 bits.
    void put(uint64_t value, int count)
    {
        m_buffer |= value << m_count;
        m_count += count;
        const int bytes = m_count / 8;
        std::memcpy(m_out, &m_buffer, 8); // little-endian: the lowest bits first
        m_out += bytes;
        m_buffer = bytes == 8 ? 0 : m_buffer >> (8 * bytes);
        m_count -= 8 * bytes;
    }
    char *flush()
    {
        while (m_count > 0) {
            *m_out++ = char(m_buffer & 0xFF);
            m_buffer >>= 8;
            m_count -= 8;
        }
        m_count = 0;
        return m_out;
    }

private:
    char *m_out;
    uint64_t m_buffer = 0;
    int m_count = 0;
};

std::optional<LineDeflater::Codes> LineDeflater::makeCodes(const std::vector<uint32_t> &litCounts,
                                                           const std::vector<uint32_t> &distCounts,
                                                           const Groups &groups)
{
    const auto litLengths = huffmanLengths(litCounts, 15);
    const auto distLengths = huffmanLengths(distCounts, 15);
    if (!litLengths || !distLengths)
        return std::nullopt;
    int hlit = 286;
    while (hlit > 257 && (*litLengths)[std::size_t(hlit - 1)] == 0)
        --hlit;
    int hdist = 30;
    while (hdist > 1 && (*distLengths)[std::size_t(hdist - 1)] == 0)
        --hdist;

    // The code lengths of both codes in one sequence, runs of zeros as codes 17 and 18.
    std::vector<uint8_t> all(litLengths->begin(), litLengths->begin() + hlit);
    all.insert(all.end(), distLengths->begin(), distLengths->begin() + hdist);
    struct LengthToken {
        uint8_t symbol;
        uint8_t extra;
    };
    std::vector<LengthToken> lengthTokens;
    for (std::size_t i = 0; i < all.size();) {
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == all[i])
            ++run;
        if (all[i] == 0 && run >= 11) {
            run = std::min<std::size_t>(run, 138);
            lengthTokens.push_back({18, uint8_t(run - 11)});
        } else if (all[i] == 0 && run >= 3) {
            lengthTokens.push_back({17, uint8_t(run - 3)});
        } else {
            run = 1;
            lengthTokens.push_back({all[i], 0});
        }
        i += run;
    }
    std::vector<uint32_t> lengthCounts(19, 0);
    for (const LengthToken &t : lengthTokens)
        ++lengthCounts[t.symbol];
    const auto lengthLengths = huffmanLengths(lengthCounts, 7);
    if (!lengthLengths)
        return std::nullopt;
    static constexpr std::array<uint8_t, 19> Order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int hclen = 19;
    while (hclen > 4 && (*lengthLengths)[Order[std::size_t(hclen - 1)]] == 0)
        --hclen;

    const std::vector<uint16_t> lengthCodes = canonicalCodes(*lengthLengths);

    Codes codes;
    codes.litLengths = *litLengths;
    codes.distLengths = *distLengths;
    codes.litCodes = canonicalCodes(*litLengths);
    codes.distCodes = canonicalCodes(*distLengths);
    auto put = [&codes](uint32_t value, int count) { codes.header.push_back({value, count}); };
    put(1, 1); // the last block
    put(2, 2); // dynamic Huffman codes
    put(uint32_t(hlit - 257), 5);
    put(uint32_t(hdist - 1), 5);
    put(uint32_t(hclen - 4), 4);
    for (int i = 0; i < hclen; ++i)
        put((*lengthLengths)[Order[std::size_t(i)]], 3);
    for (const LengthToken &t : lengthTokens) {
        put(lengthCodes[t.symbol], (*lengthLengths)[t.symbol]);
        if (t.symbol == 17)
            put(t.extra, 3);
        else if (t.symbol == 18)
            put(t.extra, 7);
    }
    // Each group's codes, joined in the order they are sent.
    codes.groupCode.assign(groups.table.size() / std::size_t(std::max(1, groups.bytes)), 0);
    codes.groupLength.assign(codes.groupCode.size(), 0);
    for (std::size_t g = 0; g < codes.groupCode.size(); ++g) {
        for (int b = 0; b < groups.bytes; ++b) {
            const uint8_t byte = groups.table[g * std::size_t(groups.bytes) + std::size_t(b)];
            if (codes.litLengths[byte] == 0) { // a group these codes cannot write
                codes.groupCode[g] = 0;
                codes.groupLength[g] = 0;
                break;
            }
            codes.groupCode[g] |= uint64_t(codes.litCodes[byte]) << codes.groupLength[g];
            codes.groupLength[g] += codes.litLengths[byte];
        }
    }
    return codes;
}

void LineDeflater::count(const QByteArray &rows, int lineBytes, int scale, const Groups &groups,
                         std::vector<uint32_t> &litCounts, std::vector<uint32_t> &distCounts)
{
    std::vector<uint32_t> groupCounts(groups.table.size() / std::size_t(std::max(1, groups.bytes)), 0);
    walk(
        rows, lineBytes, scale, groups, [&](uchar byte) { ++litCounts[byte]; },
        [&](uint8_t index) { ++groupCounts[index]; },
        [&](int lengthCode, int, int distCode, int) {
            ++litCounts[std::size_t(257 + lengthCode)];
            ++distCounts[std::size_t(distCode)];
        });
    for (std::size_t g = 0; g < groupCounts.size(); ++g) {
        for (int b = 0; b < groups.bytes; ++b)
            litCounts[groups.table[g * std::size_t(groups.bytes) + std::size_t(b)]] += groupCounts[g];
    }
    litCounts[256] = std::max<uint32_t>(litCounts[256], 1); // the end of the block
}

const std::optional<LineDeflater::Codes> &LineDeflater::sharedCodes(int lineBytes, int scale, const Groups &groups,
                                                                    int modules)
{
    // Made once per picture geometry (on each thread), from a stand-in picture of evenly
    // mixed modules, which is what a QR code's data looks like. Every byte a line of this
    // geometry can hold keeps a code; a picture with anything else gets codes of its own.
    thread_local std::map<std::array<int, 4>, std::optional<Codes>> made;
    const std::array<int, 4> key = {lineBytes, scale, groups.modules, modules};
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    QByteArray rows(qsizetype(modules) * lineBytes, char(0xFF));
    std::vector<uint8_t> index(std::size_t(modules) * std::size_t(std::max(1, groups.perLine)), 0);
    uint32_t random = 12345;
    for (int r = 0; r < modules; ++r) {
        char *line = rows.data() + qsizetype(r) * lineBytes;
        line[0] = 0;
        if (r < QuietZone || r >= modules - QuietZone || groups.modules == 0)
            continue;
        for (int k = 0; k < groups.perLine; ++k) {
            random = random * 1103515245u + 12345u;
            const uint8_t g = uint8_t((random >> 16) & ((1u << groups.modules) - 1));
            index[std::size_t(r * groups.perLine + k)] = g;
            std::memcpy(line + 1 + k * groups.bytes, &groups.table[std::size_t(g) * std::size_t(groups.bytes)],
                        size_t(groups.bytes));
        }
    }
    Groups standIn = groups;
    standIn.index = index.data();
    std::vector<uint32_t> litCounts(286, 0);
    std::vector<uint32_t> distCounts(30, 0);
    count(rows, lineBytes, scale, standIn, litCounts, distCounts);
    auto keep = [&litCounts](uint8_t byte) { litCounts[byte] = std::max<uint32_t>(litCounts[byte], 1); };
    keep(0);
    keep(2);
    keep(0xFF);
    if (groups.modules == 0) {
        for (int byte = 0; byte < 256; ++byte)
            keep(uint8_t(byte));
    } else {
        for (uint8_t byte : groups.table)
            keep(byte);
        // The modules after the last whole group, in every light and dark mix.
        const int rest = modules - groups.perLine * groups.modules;
        const int restBytes = lineBytes - 1 - groups.perLine * groups.bytes;
        for (int mix = 0; mix < (1 << rest); ++mix) {
            std::vector<uchar> bytes(std::size_t(restBytes), 0xFF);
            for (int j = 0; j < rest; ++j) {
                if (!((mix >> j) & 1))
                    continue;
                for (int px = j * scale; px < (j + 1) * scale; ++px)
                    bytes[std::size_t(px >> 3)] &= uchar(~(0x80 >> (px & 7)));
            }
            for (uchar byte : bytes)
                keep(byte);
        }
    }
    return made.emplace(key, makeCodes(litCounts, distCounts, groups)).first->second;
}

std::optional<QByteArray> LineDeflater::written(const QByteArray &rows, int lineBytes, int scale, const Groups &groups,
                                                const Codes &codes, uLong adler)
{
    const int moduleRows = int(rows.size() / lineBytes);
    // At most 48 bits a symbol with its extra bits and distance; a copy of 258 bytes at least
    // for every repeated line's bytes beyond the first line of a module row.
    const qsizetype symbols = qsizetype(moduleRows) * (lineBytes + 8 + qsizetype(lineBytes) * scale / 258);
    thread_local std::vector<char> scratch; // kept between pictures: it is far larger than what is used
    scratch.resize(std::size_t(symbols * 6 + qsizetype(codes.header.size()) * 2 + 64));
    scratch[0] = 0x78; // deflate, 32 KiB window; with 0x01 a multiple of 31 as the header requires
    scratch[1] = 0x01;
    BitSink bits(scratch.data() + 2);
    for (const auto &[value, count] : codes.header)
        bits.put(value, count);
    bool lacking = false;
    walk(
        rows, lineBytes, scale, groups,
        [&](uchar byte) {
            lacking = lacking || codes.litLengths[byte] == 0;
            bits.put(codes.litCodes[byte], codes.litLengths[byte]);
        },
        [&](uint8_t index) {
            lacking = lacking || codes.groupLength[index] == 0;
            bits.put(codes.groupCode[index], codes.groupLength[index]);
        },
        [&](int lengthCode, int lengthExtra, int distCode, int distExtra) {
            const std::size_t symbol = std::size_t(257 + lengthCode);
            lacking = lacking || codes.litLengths[symbol] == 0 || codes.distLengths[std::size_t(distCode)] == 0;
            bits.put(codes.litCodes[symbol], codes.litLengths[symbol]);
            bits.put(uint32_t(lengthExtra), LengthBits[std::size_t(lengthCode)]);
            bits.put(codes.distCodes[std::size_t(distCode)], codes.distLengths[std::size_t(distCode)]);
            bits.put(uint32_t(distExtra), DistBits[std::size_t(distCode)]);
        });
    if (lacking)
        return std::nullopt;
    bits.put(codes.litCodes[256], codes.litLengths[256]);
    QByteArray out(scratch.data(), bits.flush() - scratch.data());
    appendBigEndian(out, quint32(adler));
    return out;
}

std::optional<QByteArray> LineDeflater::compress(const QByteArray &rows, int lineBytes, int scale, const Groups &groups,
                                                 int modules)
{
    const int moduleRows = int(rows.size() / lineBytes);
    if (qint64(lineBytes) * scale > 32768 || lineBytes < 5)
        return std::nullopt;
    // Adler-32 of the uncompressed data: the repeated lines' share is combined, not summed.
    QByteArray upLines(qsizetype(lineBytes) * (scale - 1), '\0');
    for (int i = 0; i < scale - 1; ++i)
        upLines[qsizetype(i) * lineBytes] = 2;
    const uLong upAdler =
        adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(upLines.constData()), uInt(upLines.size()));
    uLong adler = adler32(0, nullptr, 0);
    for (int r = 0; r < moduleRows; ++r) {
        adler = adler32(adler, reinterpret_cast<const Bytef *>(rows.constData() + qsizetype(r) * lineBytes),
                        uInt(lineBytes));
        if (scale > 1)
            adler = adler32_combine(adler, upAdler, z_off_t(upLines.size()));
    }

    if (const std::optional<Codes> &shared = sharedCodes(lineBytes, scale, groups, modules)) {
        if (std::optional<QByteArray> out = written(rows, lineBytes, scale, groups, *shared, adler))
            return out;
    }
    std::vector<uint32_t> litCounts(286, 0);
    std::vector<uint32_t> distCounts(30, 0);
    count(rows, lineBytes, scale, groups, litCounts, distCounts);
    const std::optional<Codes> own = makeCodes(litCounts, distCounts, groups);
    if (!own)
        return std::nullopt;
    return written(rows, lineBytes, scale, groups, *own, adler);
}

} // namespace

QByteArray QrImage::png(const QByteArray &text, int moduleSize)
{
    const std::optional<QrCode> code = QrCode::encode(text);
    if (!code)
        return {}; // too long for any QR version
    const int scale = qMax(1, moduleSize);
    const int modules = code->size() + 2 * QuietZone;
    const int side = modules * scale;
    const qsizetype rowBytes = (side + 7) / 8;

    // The first PNG line of each module row: a filter byte (0: as it stands), then one bit per
    // pixel, 1 = light. In the picture each is followed by scale - 1 lines "same as the line
    // above" (filter 2: all zeros).
    const int lineBytes = int(rowBytes) + 1;
    QByteArray rows(qsizetype(modules) * lineBytes, char(0xFF));
    for (int my = 0; my < modules; ++my)
        rows[qsizetype(my) * lineBytes] = 0;

    // Modules per group: the fewest whole modules that fill whole bytes, when a group's codes
    // fit in one write (three bytes).
    LineDeflater::Groups groups;
    {
        const int common = std::gcd(scale, 8);
        if (scale / common <= 3 && 8 / common <= 8) {
            groups.modules = 8 / common;
            groups.bytes = scale / common;
            groups.perLine = modules / groups.modules;
        }
    }
    std::vector<uint8_t> groupIndex(std::size_t(modules) * std::size_t(std::max(1, groups.perLine)), 0);
    groups.index = groupIndex.data();
    if (groups.modules > 0) {
        groups.table.resize(std::size_t(groups.bytes) << groups.modules);
        for (int g = 0; g < (1 << groups.modules); ++g) {
            uint64_t pixels = 0;
            for (int j = 0; j < groups.modules; ++j)
                pixels = (pixels << scale) | ((g >> j) & 1 ? 0 : (uint64_t(1) << scale) - 1);
            for (int b = 0; b < groups.bytes; ++b)
                groups.table[std::size_t(g * groups.bytes + b)] = uint8_t(pixels >> (8 * (groups.bytes - 1 - b)));
        }
    }
    for (int y = 0; y < code->size(); ++y) {
        const int my = y + QuietZone;
        auto *out = reinterpret_cast<uchar *>(rows.data() + qsizetype(my) * lineBytes + 1);
        int x = 0; // in modules of the row with its quiet zone
        if (groups.modules > 0) {
            uint8_t *index = groupIndex.data() + qsizetype(my) * groups.perLine;
            for (int k = 0; k < groups.perLine; ++k, x += groups.modules) {
                index[k] = uint8_t(code->rowBits(y, x, groups.modules));
                std::memcpy(out, &groups.table[std::size_t(index[k]) * std::size_t(groups.bytes)],
                            size_t(groups.bytes));
                out += groups.bytes;
            }
        }
        // The rest of the line, module by module.
        for (; x < modules; ++x) {
            if (!(code->rowBits(y, x, 1) & 1))
                continue;
            auto *row = reinterpret_cast<uchar *>(rows.data() + qsizetype(my) * lineBytes + 1);
            for (int px = x * scale; px < (x + 1) * scale; ++px)
                row[px >> 3] &= uchar(~(0x80 >> (px & 7)));
        }
    }

    std::optional<QByteArray> compressed = LineDeflater::compress(rows, lineBytes, scale, groups, modules);
    if (!compressed) {
        // Lines too long for the copies above: every line in full, to a general compressor.
        QByteArray lines(qsizetype(side) * lineBytes, '\0');
        for (int my = 0; my < modules; ++my) {
            char *first = lines.data() + qsizetype(my) * scale * lineBytes;
            std::memcpy(first, rows.constData() + qsizetype(my) * lineBytes, size_t(lineBytes));
            for (int copy = 1; copy < scale; ++copy)
                first[qsizetype(copy) * lineBytes] = 2;
        }
        thread_local Deflater deflater;
        compressed.emplace();
        if (!deflater.compress(lines, *compressed))
            return {};
    }

    QByteArray header;
    appendBigEndian(header, quint32(side));
    appendBigEndian(header, quint32(side));
    header.append("\x01\x00\x00\x00\x00", 5); // 1 bit per pixel, grey, deflate, filter set 0, no interlace

    QByteArray out;
    out.reserve(compressed->size() + 64);
    out.append("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", header);
    appendChunk(out, "IDAT", *compressed);
    appendChunk(out, "IEND", QByteArray());
    return out;
}

std::optional<QByteArray> QrImage::decode(const QByteArray &imageData)
{
    QImage image;
    if (!image.loadFromData(imageData))
        return std::nullopt;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    const ZXing::Result result =
        ZXing::ReadBarcode(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    if (!result.isValid())
        return std::nullopt;
    return QByteArray::fromStdString(result.text());
}

} // namespace sandbox
