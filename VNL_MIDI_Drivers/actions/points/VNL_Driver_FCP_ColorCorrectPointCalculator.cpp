/*
 * Finds the first kLayoutKeys entry whose width and height bands hold a window size, and
 * interpolates each point bilinearly between that layout's four corner measurements. The
 * constructor precomputes, for each measured layout, the band spans and the corner differences
 * along the top (a to b) and the bottom (c to d) into spans_. Each lookup then only scales those
 * by where the size sits in its bands. Layouts without measurements keep an empty entry, which
 * makes GetPointOfInterestForWindowSize return false.
 */
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectPointCalculator.h"

namespace {

using Calculator = VNL_Driver_FCP_ColorCorrectPointCalculator;

// Width bands by height bands, in search order.
const std::array<Calculator::LayoutKey, Calculator::kLayoutCount> kLayoutKeys{{
    {{322, 405}, {268, 320}},     // 0
    {{322, 405}, {321, 382}},     // 1
    {{406, 435}, {268, 320}},     // 2
    {{406, 435}, {321, 382}},     // 3
    {{436, 540}, {268, 320}},     // 4
    {{436, 540}, {321, 382}},     // 5
    {{541, 588}, {268, 320}},     // 6
    {{541, 588}, {321, 382}},     // 7
    {{589, 648}, {268, 320}},     // 8
    {{589, 648}, {321, 382}},     // 9
    {{649, 721}, {268, 320}},     // 10
    {{649, 721}, {321, 382}},     // 11
    {{722, 821}, {268, 320}},     // 12
    {{722, 821}, {321, 382}},     // 13
    {{822, 902}, {268, 320}},     // 14
    {{822, 902}, {321, 382}},     // 15
    {{903, 930}, {268, 320}},     // 16
    {{903, 930}, {321, 382}},     // 17
    {{931, 1000}, {268, 320}},    // 18
    {{931, 1000}, {321, 382}},    // 19
    {{1001, 1070}, {268, 320}},   // 20
    {{1001, 1070}, {321, 382}},   // 21
    {{1071, 1147}, {268, 320}},   // 22
    {{1071, 1147}, {321, 382}},   // 23
    {{1148, 1220}, {268, 320}},   // 24
    {{1148, 1220}, {321, 382}},   // 25
    {{1221, 1293}, {268, 320}},   // 26
    {{1221, 1293}, {321, 382}},   // 27
    {{1294, 1366}, {268, 320}},   // 28
    {{1294, 1366}, {321, 382}},   // 29
    {{1367, 1441}, {268, 320}},   // 30
    {{1367, 1441}, {321, 382}},   // 31
    {{1442, 1521}, {268, 320}},   // 32
    {{1442, 1521}, {321, 382}},   // 33
    {{1522, 1601}, {268, 320}},   // 34
    {{1522, 1601}, {321, 382}},   // 35
    {{1602, 1681}, {268, 320}},   // 36
    {{1602, 1681}, {321, 382}},   // 37
    {{1682, 1761}, {268, 320}},   // 38
    {{1682, 1761}, {321, 382}},   // 39
    {{1762, 1841}, {268, 320}},   // 40
    {{1762, 1841}, {321, 382}},   // 41
    {{1842, 1921}, {268, 320}},   // 42
    {{1842, 1921}, {321, 382}},   // 43
    {{322, 405}, {383, 1201}},    // 44
    {{406, 435}, {383, 1201}},    // 45
    {{436, 540}, {383, 1201}},    // 46
    {{541, 588}, {383, 1201}},    // 47
    {{589, 648}, {383, 399}},     // 48
    {{589, 648}, {400, 1201}},    // 49
    {{649, 721}, {383, 426}},     // 50
    {{649, 721}, {427, 1201}},    // 51
    {{722, 821}, {383, 458}},     // 52
    {{722, 821}, {459, 1201}},    // 53
    {{822, 902}, {383, 484}},     // 54
    {{903, 930}, {383, 494}},     // 55
    {{931, 1000}, {383, 516}},    // 56
    {{1001, 1070}, {383, 542}},   // 57
    {{1071, 1147}, {383, 568}},   // 58
    {{1148, 1220}, {383, 592}},   // 59
    {{1221, 1293}, {383, 616}},   // 60
    {{1294, 1366}, {383, 638}},   // 61
    {{1367, 1441}, {383, 666}},   // 62
    {{822, 902}, {484, 1201}},    // 63
    {{903, 930}, {494, 1201}},    // 64
    {{931, 1000}, {516, 1201}},   // 65
    {{1001, 1070}, {542, 1201}},  // 66
    {{1071, 1147}, {568, 1201}},  // 67
    {{1148, 1220}, {592, 1201}},  // 68
    {{1221, 1293}, {616, 1201}},  // 69
    {{1294, 1366}, {638, 1201}},  // 70
    {{1367, 1441}, {666, 1201}},  // 71
    {{1442, 1521}, {383, 692}},   // 72
    {{1522, 1601}, {383, 714}},   // 73
    {{1602, 1681}, {383, 746}},   // 74
    {{1682, 1761}, {383, 770}},   // 75
    {{1762, 1841}, {383, 796}},   // 76
    {{1842, 1921}, {383, 824}},   // 77
    {{1442, 1521}, {692, 1201}},  // 78
    {{1522, 1601}, {714, 1201}},  // 79
    {{1602, 1681}, {746, 1201}},  // 80
    {{1682, 1761}, {770, 1201}},  // 81
    {{1762, 1841}, {796, 1201}},  // 82
    {{1842, 1921}, {824, 1201}},  // 83
}};

// Layout 0, at 322 x 268, 405 x 268, 322 x 320 and 405 x 320.
const Calculator::Corners kLayout0{
    .a = {{{55, 140},
           {160, 140},
           {265, 140},
           {91, 175},
           {202, 175},
           {307, 175},
           {160, 249},
           {51, 190},
           {160, 190},
           {261, 190},
           {160, 249}}},
    .b = {{{69, 140},
           {201, 140},
           {333, 140},
           {104, 175},
           {236, 175},
           {368, 175},
           {201, 249},
           {65, 190},
           {201, 190},
           {329, 190},
           {201, 249}}},
    .c = {{{55, 165},
           {160, 165},
           {265, 165},
           {101, 209},
           {206, 209},
           {311, 209},
           {160, 287},
           {50, 228},
           {161, 228},
           {260, 228},
           {161, 287}}},
    .d = {{{69, 166},
           {201, 166},
           {333, 166},
           {125, 220},
           {258, 220},
           {389, 220},
           {201, 301},
           {62, 242},
           {201, 242},
           {325, 242},
           {201, 301}}},
};

// The layouts measured so far, by layout number.
struct MeasuredLayout {
    // Index into kLayoutKeys, which gives the bands the corners were measured at.
    std::size_t layout;
    // The layout's four corner point sets: a and b at the narrow and wide end of the low height, c
    // and d of the high height.
    const Calculator::Corners* corners;
};
// Only layout 0 is listed, so only its spans_ entry is filled.
const std::array kMeasuredLayouts{MeasuredLayout{0, &kLayout0}};

// Point by point, to minus from; for example, b - a for layout 0, point 0, is (14, 0).
Calculator::Points Differences(const Calculator::Points& to, const Calculator::Points& from) {
    Calculator::Points result{};
    for (std::size_t i = 0; i < result.size(); ++i) {
        result[i] = {to[i].x - from[i].x, to[i].y - from[i].y};
    }
    return result;
}

}  // namespace

// Built once on the first call, when the constructor fills spans_.
const Calculator& Calculator::DefaultPointCalculator() {
    static const Calculator calculator;
    return calculator;
}

// Gives other code the search table, whose entries are in search order.
const std::array<Calculator::LayoutKey, Calculator::kLayoutCount>& Calculator::LayoutKeys() {
    return kLayoutKeys;
}

Calculator::VNL_Driver_FCP_ColorCorrectPointCalculator() {
    for (const MeasuredLayout& measured : kMeasuredLayouts) {
        // Each measured layout keys its spans by its own position in kLayoutKeys.
        const LayoutKey& key = kLayoutKeys[measured.layout];
        const Corners& corners = *measured.corners;
        // For layout 0 the spans are 405 - 322 = 83 and 320 - 268 = 52.
        spans_[measured.layout] = Spans{
            .corners = &corners,
            .widthSpan = key.width.to - key.width.from,
            .heightSpan = key.height.to - key.height.from,
            .top = Differences(corners.b, corners.a),
            .bottom = Differences(corners.d, corners.c),
        };
    }
}

std::optional<std::size_t> Calculator::GetLayoutsForWindowSize(WindowSize size) const {
    // Heights at or above kTallHeight skip the entries before kFirstTallLayout. The rest are tried
    // in table order, so the first band pair that holds the size wins.
    const std::size_t first = size.height >= kTallHeight ? kFirstTallLayout : 0;
    for (std::size_t layout = first; layout < kLayoutCount; ++layout) {
        const LayoutKey& key = kLayoutKeys[layout];
        if (key.width.Contains(size.width) && key.height.Contains(size.height)) {
            return layout;
        }
    }
    // A size outside every band pair tried has no layout.
    return std::nullopt;
}

bool Calculator::GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                                 Point& point) const {
    const std::optional<std::size_t> layout = GetLayoutsForWindowSize(size);
    // Fails for a size with no layout, a layout not measured, or an index past the points.
    if (!layout || !spans_[*layout] || index >= kPointCount) {
        return false;
    }
    const Spans& spans = *spans_[*layout];
    const LayoutKey& key = kLayoutKeys[*layout];
    // The editor's own arithmetic keeps the two factors in single precision.
    const double fx = static_cast<float>((size.width - key.width.from) / spans.widthSpan);
    // fx and fy run from 0 at a band's lower edge to 1 at its upper edge.
    const double fy = static_cast<float>((size.height - key.height.from) / spans.heightSpan);
    const Point a = spans.corners->a[index];
    const Point c = spans.corners->c[index];
    // Interpolates by width along the top edge (a toward b) and the bottom edge (c toward d).
    const Point top{a.x + fx * spans.top[index].x, a.y + fx * spans.top[index].y};
    const Point bottom{c.x + fx * spans.bottom[index].x, c.y + fx * spans.bottom[index].y};
    // Then interpolates between the two edges by height. Example for layout 0 at 363.5 x 294: fx =
    // 41.5 / 83 = 0.5 and fy = 26 / 52 = 0.5, so point 0 lies between top (62, 140) and bottom
    // (62, 165.5), at (62, 152.75) before Rounded.
    point = {Rounded(top.x + fy * (bottom.x - top.x)), Rounded(top.y + fy * (bottom.y - top.y))};
    return true;
}
