/*
 * Walks the tables of a TrueType file held in memory and reports the first thing a glyph decoder
 * would trip over, as text, or an empty string when it finds nothing. Problem checks the header
 * and table directory, then the required tables and their fixed fields, then the character map,
 * the outlines and the kerning data. That order matters: later steps read counts and offsets whose
 * room in the file the earlier steps have established. All steps read through one bounds-aware
 * view of the bytes and keep no state between calls.
 */
#include "platform/render/FontCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Composite glyphs nest; the decoder follows them by recursion and copies every component's
// points, so both the depth and the points a glyph expands to are bounded.
constexpr int kMaxCompositeDepth = 8;
// Equals the most points a simple glyph can hold (last end index 65535 plus 1), so only a
// composite's sum can go over it.
constexpr uint64_t kMaxGlyphPoints = 1u << 16;

// Big-endian reads that refuse to leave the file. Positions are 64-bit so that an offset plus
// a length read from the file cannot wrap.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Compares the length with what is left instead of adding it to pos, so nothing can overflow.
    // With 100 bytes, (96, 4) passes, (96, 5) fails, and an empty range at 100 passes.
    bool Has(uint64_t pos, uint64_t length) const { return pos <= size_ && length <= size_ - pos; }
    // This read and the ones below check nothing themselves: the caller must first have covered
    // the range with Has, or with a bound derived from it.
    uint8_t U8(uint64_t pos) const { return data_[pos]; }
    uint16_t U16(uint64_t pos) const { return static_cast<uint16_t>(data_[pos] << 8 | data_[pos + 1]); }
    // 0xFFFF reads as -1; CheckOutlines needs the sign to tell composite glyphs from simple ones.
    int16_t S16(uint64_t pos) const { return static_cast<int16_t>(U16(pos)); }
    uint32_t U32(uint64_t pos) const { return static_cast<uint32_t>(U16(pos)) << 16 | U16(pos + 2); }
    bool Tag(uint64_t pos, const char* tag) const { return std::memcmp(data_ + pos, tag, 4) == 0; }

private:
    // Borrowed, not copied: the caller's buffer must outlive this object.
    const uint8_t* data_;
    size_t size_;
};

struct Table {
    uint32_t offset = 0;  // 0: absent, as the decoder sees it
    uint32_t length = 0;
};

// The first directory entry with this tag, as the decoder looks tables up.
Table Find(const Bytes& b, uint16_t numTables, const char* tag) {
    for (uint32_t i = 0; i < numTables; ++i) {
        // A 12-byte header comes first, then 16-byte entries with the tag at 0, the offset at 8
        // and the length at 12, so entry 2 starts at byte 44. Problem must have checked the
        // directory's length before this runs.
        const uint64_t entry = 12 + 16 * static_cast<uint64_t>(i);
        if (b.Tag(entry, tag)) return {b.U32(entry + 8), b.U32(entry + 12)};
    }
    // An absent table comes back with offset 0, which callers test before using it.
    return {};
}

// The character-map subtable the decoder picks: the last Unicode one in the list.
std::string CheckCharacterMap(const Bytes& b, const Table& cmap) {
    if (!b.Has(cmap.offset, 4)) return "character map lies outside the file";
    const uint16_t count = b.U16(cmap.offset + 2);
    if (!b.Has(cmap.offset + 4, 8 * static_cast<uint64_t>(count))) return "character map records lie outside the file";
    uint32_t indexMap = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t record = cmap.offset + 4 + 8 * static_cast<uint64_t>(i);
        const uint16_t platformId = b.U16(record), encoding = b.U16(record + 2);
        // There is no break, so a later match replaces an earlier one. Platform 0 counts with any
        // encoding, platform 3 only with its two Unicode encodings.
        if (platformId == 0 || (platformId == 3 && (encoding == 1 || encoding == 10)))
            indexMap = cmap.offset + b.U32(record + 4);  // wraps as the decoder's 32-bit sum does
    }
    // Zero means no record matched; a sum that wraps to exactly zero is treated the same way.
    if (indexMap == 0) return "has no Unicode character map";
    if (!b.Has(indexMap, 4)) return "character map subtable lies outside the file";
    const uint16_t format = b.U16(indexMap);
    if (format == 0) {
        // The length field counts the 6 header bytes too: 262 means 256 one-byte entries. The max
        // keeps the header covered when the field claims less than 6.
        if (!b.Has(indexMap, std::max<uint16_t>(b.U16(indexMap + 2), 6))) return "character map (format 0) is cut short";
        return {};
    }
    if (format == 6) {
        // The first test must pass before the count at +8 may be read. A count of 100 needs 10 +
        // 200 bytes.
        if (!b.Has(indexMap, 10) || !b.Has(indexMap + 10, 2 * static_cast<uint64_t>(b.U16(indexMap + 8))))
            return "character map (format 6) is cut short";
        return {};
    }
    if (format == 12 || format == 13) {
        // The group count is a full 32-bit number, so it is widened before being multiplied by the
        // 12 bytes of a group.
        if (!b.Has(indexMap, 16) || !b.Has(indexMap + 16, 12 * static_cast<uint64_t>(b.U32(indexMap + 12))))
            return "character map (format 12) is cut short";
        return {};
    }
    if (format != 4) return "character map format " + std::to_string(format) + " is not supported";
    if (!b.Has(indexMap, 14)) return "character map (format 4) is cut short";
    // The segment search trusts the header's search fields, so it is replayed for every code
    // point the map can answer, each read checked.
    const uint64_t segCount = b.U16(indexMap + 6) >> 1;
    const uint16_t searchRangeStart = b.U16(indexMap + 8) >> 1;
    const uint16_t entrySelectorStart = b.U16(indexMap + 10);
    const uint16_t rangeShift = b.U16(indexMap + 12) >> 1;
    const uint32_t endCount = indexMap + 14;
    const char* const cut = "character map (format 4) points outside the file";
    for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
        uint32_t search = endCount;
        if (!b.Has(search + rangeShift * 2u, 2)) return cut;
        if (cp >= b.U16(search + rangeShift * 2u)) search += rangeShift * 2u;
        // Steps one entry back for the halving search, undone after it. At the lowest this lands
        // on the last header field, still inside the subtable.
        search -= 2;
        uint16_t searchRange = searchRangeStart;
        // The range is halved before each probe. With 8 segments the usual header fields are 16
        // and 3, so the probes step by 4, 2 and 1 segments.
        for (uint16_t entrySelector = entrySelectorStart; entrySelector; --entrySelector) {
            searchRange >>= 1;
            if (!b.Has(static_cast<uint64_t>(search) + searchRange * 2u, 2)) return cut;
            if (cp > b.U16(search + searchRange * 2u)) search += searchRange * 2u;
        }
        search += 2;
        const uint16_t item = static_cast<uint16_t>((search - endCount) >> 1);
        // Four parallel arrays follow the header, with a 2-byte gap after the first (the end
        // codes). With 8 segments and item 3, relative to indexMap, the end code is at 20, the
        // start at 38, the delta at 54 and the range offset at 70.
        const uint64_t startAt = indexMap + 14 + segCount * 2 + 2 + 2 * item;
        const uint64_t endAt = endCount + 2 * static_cast<uint64_t>(item);
        if (!b.Has(startAt, 2) || !b.Has(endAt, 2)) return cut;
        const uint16_t start = b.U16(startAt), last = b.U16(endAt);
        // The code point falls in a gap between segments, so its delta and range offset are not
        // needed.
        if (cp < start || cp > last) continue;
        const uint64_t rangeAt = indexMap + 14 + segCount * 6 + 2 + 2 * item;
        const uint64_t deltaAt = indexMap + 14 + segCount * 4 + 2 + 2 * item;
        if (!b.Has(rangeAt, 2) || !b.Has(deltaAt, 2)) return cut;
        const uint16_t rangeOffset = b.U16(rangeAt);
        // A nonzero range offset counts from its own position in the file. With offset 16 and a
        // code point 2 past the segment's start, the glyph index is read at rangeAt + 20. Zero
        // means the delta alone gives the glyph.
        if (rangeOffset != 0 && !b.Has(rangeAt + rangeOffset + (cp - start) * 2u, 2)) return cut;
    }
    return {};
}

// Both lists are indexed by glyph. A simple glyph fills only points, a composite only components,
// and an empty glyph neither, so ExpandedPoints can add the two without knowing the kind.
struct Glyphs {
    std::vector<std::vector<uint16_t>> components;  // per glyph: the glyphs a composite draws
    std::vector<uint64_t> points;                   // per simple glyph: its points
};

// A simple outline, read exactly as the decoder walks it, within [pos, end).
std::string CheckSimpleGlyph(const Bytes& b, uint64_t pos, uint64_t end, int16_t contours, uint64_t& points) {
    // Skips the contour count and the four bounding-box values, 2 bytes each. The contour end list
    // follows, then the instruction length, which is the extra 2 in the next test.
    const uint64_t endPts = pos + 10;
    if (endPts + 2 * static_cast<uint64_t>(contours) + 2 > end) return "is cut short";
    // Contour ends are point indices, so the last one plus 1 is the point count. This needs
    // contours > 0, which the caller ensures.
    const uint64_t n = 1 + static_cast<uint64_t>(b.U16(endPts + 2 * static_cast<uint64_t>(contours) - 2));
    const uint16_t instructions = b.U16(endPts + 2 * static_cast<uint64_t>(contours));
    // An instruction length that runs past the glyph needs no test here: n is at least 1, so the
    // first flag read below fails.
    uint64_t p = endPts + 2 * static_cast<uint64_t>(contours) + 2 + instructions;
    std::vector<uint8_t> flags(n);
    uint8_t flag = 0, repeat = 0;
    for (uint64_t i = 0; i < n; ++i) {
        if (repeat == 0) {
            if (p >= end) return "flags are cut short";
            flag = b.U8(p++);
            // Bit 8 says a repeat count follows: a flag with count 3 covers four points in all. A
            // count that reaches past the last point is cut off by the loop.
            if (flag & 8) {
                if (p >= end) return "flags are cut short";
                repeat = b.U8(p++);
            }
        } else {
            --repeat;
        }
        flags[i] = flag;
    }
    // Sums the bytes of the x coordinates, then of the y ones, without reading them. A short
    // coordinate takes 1 byte, one equal to the previous takes 0, any other 2; three points of
    // those kinds take 3 bytes.
    for (uint64_t i = 0; i < n; ++i) p += (flags[i] & 2) ? 1 : ((flags[i] & 16) ? 0 : 2);
    for (uint64_t i = 0; i < n; ++i) p += (flags[i] & 4) ? 1 : ((flags[i] & 32) ? 0 : 2);
    if (p > end) return "coordinates are cut short";
    // Contour starts: an off-curve start looks at the next point, which must exist, and each
    // start reads the next contour's end, which must be one of the glyph's own.
    uint64_t nextMove = 0;
    int64_t j = 0;
    for (uint64_t i = 0; i < n; ++i) {
        // Only contour starts matter here. With ends 3 and 7, the starts are points 0 and 4, and
        // nextMove finishes at 8, the point count.
        if (nextMove != i) continue;
        if (!(flags[i] & 1)) {
            if (i + 1 >= n) return "ends on a contour that starts off the curve";
            // An on-curve second point becomes the start of the contour and is used up with the
            // first, so the index moves past it.
            if (flags[i + 1] & 1) ++i;
        }
        if (j >= contours) return "has contour ends out of order";
        nextMove = 1 + static_cast<uint64_t>(b.U16(endPts + 2 * static_cast<uint64_t>(j)));
        ++j;
    }
    points = n;
    return {};
}

// Walks the component records, each with flags, a glyph index, two offsets and an optional
// transform, and collects the indices. They are not range-checked here, since ExpandedPoints gives
// an index past the glyph count zero points.
std::string CheckCompositeGlyph(const Bytes& b, uint64_t pos, uint64_t end, std::vector<uint16_t>& components) {
    uint64_t p = pos + 10;
    for (bool more = true; more;) {
        if (p + 4 > end) return "is cut short";
        const uint16_t flags = b.U16(p);
        components.push_back(b.U16(p + 2));
        p += 4;
        if (!(flags & 2)) return "places a component by matching points, which is not supported";
        // Bit 1 makes the two offsets 2 bytes each instead of 1. Flags 0x0A (byte offsets plus a
        // single scale) give a record of 4 + 2 + 2 = 8 bytes.
        p += (flags & 1) ? 4 : 2;
        // At most one transform applies, tested in this order: one scale, separate x and y scales,
        // or a 2x2 matrix, at 2 bytes a number.
        if (flags & (1 << 3))
            p += 2;
        else if (flags & (1 << 6))
            p += 4;
        else if (flags & (1 << 7))
            p += 8;
        if (p > end) return "is cut short";
        more = flags & (1 << 5);
    }
    return {};
}

// How many points a glyph expands to, following its components; fails on a cycle or too deep.
bool ExpandedPoints(const Glyphs& glyphs, uint32_t glyph, int depth, std::vector<int64_t>& memo, uint64_t& points) {
    if (glyph >= glyphs.points.size()) {
        points = 0;  // the decoder draws nothing for an index past the glyph count
        return true;
    }
    // A memo of -1 means not yet worked out. Reusing finished sums keeps shared components from
    // being walked again for every glyph that draws them.
    if (memo[glyph] >= 0) {
        points = static_cast<uint64_t>(memo[glyph]);
        return true;
    }
    // A glyph's memo is set only after all its components succeed, so a cycle never finds a
    // finished value and keeps descending until it fails here.
    if (depth > kMaxCompositeDepth) return false;
    uint64_t total = glyphs.points[glyph];
    for (uint16_t child : glyphs.components[glyph]) {
        uint64_t childPoints = 0;
        if (!ExpandedPoints(glyphs, child, depth + 1, memo, childPoints)) return false;
        total += childPoints;
        // Tested after every child, so the sum stays small however many components there are. The
        // caller sees the same false as for nesting.
        if (total > kMaxGlyphPoints) return false;
    }
    memo[glyph] = static_cast<int64_t>(total);
    points = total;
    return true;
}

std::string CheckOutlines(const Bytes& b, const Table& loca, const Table& glyf, uint16_t numGlyphs, bool longOffsets) {
    const uint64_t entry = longOffsets ? 4 : 2;
    // One entry more than there are glyphs, because a glyph ends where the next one starts: 3
    // glyphs with short offsets need 8 bytes.
    if (loca.length < (static_cast<uint64_t>(numGlyphs) + 1) * entry || !b.Has(loca.offset, loca.length))
        return "glyph locations are cut short";
    if (!b.Has(glyf.offset, glyf.length)) return "glyph outlines lie outside the file";
    Glyphs glyphs;
    glyphs.components.resize(numGlyphs);
    glyphs.points.assign(numGlyphs, 0);
    auto at = [&](uint32_t i) -> uint64_t {
        // Short offsets are stored halved, so a stored 50 means byte 100 of the outline table.
        return longOffsets ? b.U32(loca.offset + 4 * static_cast<uint64_t>(i)) : 2u * b.U16(loca.offset + 2 * static_cast<uint64_t>(i));
    };
    for (uint32_t i = 0; i < numGlyphs; ++i) {
        const uint64_t g1 = at(i), g2 = at(i + 1);
        if (g1 > g2 || g2 > glyf.length) return "glyph " + std::to_string(i) + " lies outside its table";
        // Equal offsets mark a glyph without an outline, such as a space; it is valid and keeps
        // zero points.
        if (g1 == g2) continue;
        const uint64_t pos = glyf.offset + g1, end = glyf.offset + g2;
        if (g2 - g1 < 10) return "glyph " + std::to_string(i) + " is cut short";
        const int16_t contours = b.S16(pos);
        std::string problem;
        if (contours > 0)
            problem = CheckSimpleGlyph(b, pos, end, contours, glyphs.points[i]);
        else if (contours < 0)
            problem = CheckCompositeGlyph(b, pos, end, glyphs.components[i]);
        if (!problem.empty()) return "glyph " + std::to_string(i) + " " + problem;
    }
    // Needs a pass of its own after the loop above, because a composite may name a glyph with a
    // higher index, whose components must be recorded first.
    std::vector<int64_t> memo(numGlyphs, -1);
    for (uint32_t i = 0; i < numGlyphs; ++i) {
        uint64_t points = 0;
        if (!ExpandedPoints(glyphs, i, 0, memo, points))
            return "glyph " + std::to_string(i) + " nests its components too deep or in a cycle";
    }
    return {};
}

std::string CheckKerning(const Bytes& b, const Table& kern) {
    if (!b.Has(kern.offset, 4)) return "kerning table lies outside the file";
    // With no subtable there are no pairs to read, so the table passes as it is.
    if (b.U16(kern.offset + 2) < 1) return {};
    if (!b.Has(kern.offset, 10)) return "kerning table is cut short";
    if (b.U16(kern.offset + 8) != 1) return {};
    // Pairs start at byte 18 and take 6 bytes each, so 100 pairs need 618 bytes. The 12-byte test
    // comes first because it covers the count at +10.
    if (!b.Has(kern.offset, 12) || !b.Has(kern.offset + 18, 6 * static_cast<uint64_t>(b.U16(kern.offset + 10))))
        return "kerning pairs lie outside the file";
    return {};
}

// Callers only look at whether the result is empty and report their own text. Format 1 holds 2
// bytes per glyph after a 6-byte header, format 2 holds 6-byte ranges after a 4-byte one; other
// formats pass with nothing more read.
std::string CheckClassDef(const Bytes& b, uint64_t table) {
    if (!b.Has(table, 2)) return "outside the file";
    const uint16_t format = b.U16(table);
    if (format == 1 && (!b.Has(table, 6) || !b.Has(table + 6, 2 * static_cast<uint64_t>(b.U16(table + 4)))))
        return "cut short";
    if (format == 2 && (!b.Has(table, 4) || !b.Has(table + 4, 6 * static_cast<uint64_t>(b.U16(table + 2)))))
        return "cut short";
    return {};
}

// The pair-adjustment lookups the decoder reads for kerning, checked record by record. The
// largest coverage index any glyph of the font can get bounds the pair-set offsets read.
std::string CheckPositioning(const Bytes& b, const Table& gpos, uint16_t numGlyphs) {
    const char* const cut = "positioning table points outside the file";
    if (!b.Has(gpos.offset, 4)) return cut;
    if (b.U16(gpos.offset) != 1 || b.U16(gpos.offset + 2) != 0) return {};
    if (!b.Has(gpos.offset, 10)) return cut;
    // Each offset counts from the start of the structure that holds it: the table for the list,
    // the list for a lookup, the lookup for a subtable. The sums are 64-bit and are tested with
    // Has before use.
    const uint64_t lookupList = gpos.offset + b.U16(gpos.offset + 8);
    if (!b.Has(lookupList, 2)) return cut;
    const uint16_t lookupCount = b.U16(lookupList);
    if (!b.Has(lookupList + 2, 2 * static_cast<uint64_t>(lookupCount))) return cut;
    for (uint32_t i = 0; i < lookupCount; ++i) {
        const uint64_t lookup = lookupList + b.U16(lookupList + 2 + 2 * i);
        if (!b.Has(lookup, 6)) return cut;
        if (b.U16(lookup) != 2) continue;
        const uint16_t subTables = b.U16(lookup + 4);
        if (!b.Has(lookup + 6, 2 * static_cast<uint64_t>(subTables))) return cut;
        for (uint32_t s = 0; s < subTables; ++s) {
            const uint64_t table = lookup + b.U16(lookup + 6 + 2 * s);
            if (!b.Has(table, 4)) return cut;
            const uint16_t posFormat = b.U16(table);
            const uint64_t coverage = table + b.U16(table + 2);
            if (!b.Has(coverage, 2)) return cut;
            const uint16_t coverageFormat = b.U16(coverage);
            if (coverageFormat != 1 && coverageFormat != 2) continue;
            if (!b.Has(coverage, 4)) return cut;
            const uint16_t coverageCount = b.U16(coverage + 2);
            // Stays -1 when the coverage includes no glyph of this font, and the subtable is then
            // skipped.
            int64_t maxIndex = -1;
            if (coverageFormat == 1) {
                if (!b.Has(coverage + 4, 2 * static_cast<uint64_t>(coverageCount))) return cut;
                maxIndex = static_cast<int64_t>(coverageCount) - 1;
            } else {
                if (!b.Has(coverage + 4, 6 * static_cast<uint64_t>(coverageCount))) return cut;
                for (uint32_t r = 0; r < coverageCount; ++r) {
                    const uint64_t range = coverage + 4 + 6 * static_cast<uint64_t>(r);
                    // Ranges are clipped to glyphs the font has. With 100 glyphs, a range 10 to
                    // 500 whose first index is 0 ends at glyph 99, so the largest index is 89.
                    const int64_t start = b.U16(range), last = std::min<int64_t>(b.U16(range + 2), numGlyphs - 1);
                    if (last >= start) maxIndex = std::max<int64_t>(maxIndex, b.U16(range + 4) + last - start);
                }
            }
            if (maxIndex < 0) continue;
            if (posFormat != 1 && posFormat != 2) continue;
            if (!b.Has(table, 8)) return cut;
            // Only subtables that adjust just the first glyph's horizontal advance go further;
            // this fixes the record sizes used below at one 2-byte value.
            if (b.U16(table + 4) != 4 || b.U16(table + 6) != 0) continue;
            if (posFormat == 1) {
                // 10 header bytes plus one 2-byte offset for each index from 0 to maxIndex: a
                // maxIndex of 4 needs 20 bytes.
                if (!b.Has(table, 12 + 2 * static_cast<uint64_t>(maxIndex))) return cut;
                const int64_t pairSets = std::min<int64_t>(b.U16(table + 8), maxIndex + 1);
                for (int64_t p = 0; p < pairSets; ++p) {
                    const uint64_t pairs = table + b.U16(table + 10 + 2 * static_cast<uint64_t>(p));
                    // A pair set is a count followed by 4-byte records, the second glyph and the
                    // adjustment.
                    if (!b.Has(pairs, 2) || !b.Has(pairs + 2, 4 * static_cast<uint64_t>(b.U16(pairs)))) return cut;
                }
            } else {
                if (!b.Has(table, 16)) return cut;
                if (!CheckClassDef(b, table + b.U16(table + 8)).empty()) return cut;
                if (!CheckClassDef(b, table + b.U16(table + 10)).empty()) return cut;
                // One 2-byte value for every combination of first and second class: 20 by 30
                // classes take 1200 bytes. The cast makes the whole product 64-bit.
                const uint64_t records = 2 * static_cast<uint64_t>(b.U16(table + 12)) * b.U16(table + 14);
                if (!b.Has(table + 16, records)) return cut;
            }
        }
    }
    return {};
}

}  // namespace

std::string FontCheck::Problem(const uint8_t* data, size_t size) {
    const Bytes b(data, size);
    if (!b.Has(0, 12)) return "is too short to be a font";
    if (b.Tag(0, "ttcf")) return "is a font collection, which is not supported";
    // Accepting a tag here is not enough: an OTTO file without a glyf table is turned away further
    // down.
    const bool isFont = (b.U32(0) == 0x00010000) || b.Tag(0, "true") || b.Tag(0, "OTTO") || b.Tag(0, "typ1") ||
                        (b.U8(0) == '1' && b.U8(1) == 0 && b.U8(2) == 0 && b.U8(3) == 0);
    if (!isFont) return "is not a TrueType font";
    const uint16_t numTables = b.U16(4);
    if (!b.Has(12, 16 * static_cast<uint64_t>(numTables))) return "table directory is cut short";
    // Covers every entry, also tables that are not read later, so whatever Find returns afterwards
    // lies within the file.
    for (uint32_t i = 0; i < numTables; ++i) {
        const uint64_t entry = 12 + 16 * static_cast<uint64_t>(i);
        if (!b.Has(b.U32(entry + 8), b.U32(entry + 12)))
            return "table " + std::string(reinterpret_cast<const char*>(data + entry), 4) + " lies outside the file (cut short?)";
    }

    const Table cmap = Find(b, numTables, "cmap"), head = Find(b, numTables, "head"), hhea = Find(b, numTables, "hhea");
    const Table hmtx = Find(b, numTables, "hmtx"), loca = Find(b, numTables, "loca"), glyf = Find(b, numTables, "glyf");
    const Table maxp = Find(b, numTables, "maxp"), kern = Find(b, numTables, "kern"), gpos = Find(b, numTables, "GPOS");
    if (!glyf.offset) return "holds no TrueType outlines (glyf table)";
    const std::pair<const Table*, const char*> required[] = {
        {&cmap, "cmap"}, {&head, "head"}, {&hhea, "hhea"}, {&hmtx, "hmtx"}, {&loca, "loca"}, {&maxp, "maxp"}};
    for (const auto& [table, name] : required) {
        if (!table->offset) return std::string("has no ") + name + " table";
        if (!b.Has(table->offset, table->length)) return std::string(name) + " table lies outside the file";
    }
    // The fields are read only after these length tests: 54 bytes cover the units per em at 18 and
    // the location format at 50.
    if (head.length < 54) return "head table is cut short";
    if (b.U16(head.offset + 18) == 0) return "has no units per em";
    const uint16_t locaFormat = b.U16(head.offset + 50);
    if (locaFormat > 1) return "glyph location format " + std::to_string(locaFormat) + " is not supported";
    if (maxp.length < 6) return "maxp table is cut short";
    const uint16_t numGlyphs = b.U16(maxp.offset + 4);
    if (numGlyphs == 0) return "has no glyphs";
    if (hhea.length < 36) return "hhea table is cut short";
    const uint16_t longMetrics = b.U16(hhea.offset + 34);
    if (longMetrics == 0) return "has no horizontal metrics";
    // Glyphs with a full metric take 4 bytes and the rest 2. With 100 glyphs and 90 full metrics
    // that is 360 + 20 = 380; more metrics than glyphs are not demanded.
    const uint64_t metricsBytes = 4 * static_cast<uint64_t>(std::min(longMetrics, numGlyphs)) +
                                  2 * static_cast<uint64_t>(numGlyphs > longMetrics ? numGlyphs - longMetrics : 0);
    if (hmtx.length < metricsBytes) return "horizontal metrics are cut short";

    if (std::string problem = CheckCharacterMap(b, cmap); !problem.empty()) return problem;
    if (std::string problem = CheckOutlines(b, loca, glyf, numGlyphs, locaFormat == 1); !problem.empty()) return problem;
    // The decoder kerns from the positioning table when there is one, else from the kern table.
    if (gpos.offset) return CheckPositioning(b, gpos, numGlyphs);
    if (kern.offset) return CheckKerning(b, kern);
    return {};
}

}  // namespace platform
