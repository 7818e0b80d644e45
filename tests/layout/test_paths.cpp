// The path colours as a colour-blind learner sees them: each colour through the Machado, Oliveira
// and Fernandes (2009) simulation of protanopia, deuteranopia and tritanopia at full severity,
// then into CIECAM02-UCS (Luo, Cui and Li 2006) for sRGB's viewing conditions, where ΔE′ is the
// distance. The safe colours keep every pair at least 40 apart in every vision; the described
// colours are shown to fall short, which is why the switch exists. And the zoom of the layout.
#include "layout/diagram.h"

#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

using kestrix::Colour;
using kestrix::PathKind;
using kestrix::PathLook;

namespace {

using Vector = std::array<double, 3>;
using Matrix = std::array<Vector, 3>;

Vector times(const Matrix& m, const Vector& v) {
    Vector out{};
    for (std::size_t i = 0; i < 3; ++i) {
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    }
    return out;
}

// Cofactors over the determinant. The determinant must not be zero, as nothing checks it; the one
// matrix passed in is cat02.
Matrix inverse(const Matrix& m) {
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
             {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
             {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}}};
}

// Undoes the sRGB curve, giving 0 to 1 in linear light. Channels up to 10 take the straight piece:
// 10 / 255 = 0.0392, over 12.92 gives 0.0030. Channel 128 takes the power and gives about 0.216,
// well below half.
double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

enum class Vision { normal, protan, deutan, tritan };

// Machado et al. 2009, severity 1.0, on linear RGB.
Matrix simulation(Vision vision) {
    // Each row sums to 1 within rounding, so white and greys come through unchanged. Negative
    // entries can push a channel below 0: pure blue gets red -0.204868 under protan. The result
    // isn't clipped, and compressed() copes with the sign.
    switch (vision) {
    case Vision::normal:
        return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    case Vision::protan:
        return {{{0.152286, 1.052583, -0.204868},
                 {0.114503, 0.786281, 0.099216},
                 {-0.003882, -0.048116, 1.051998}}};
    case Vision::deutan:
        return {{{0.367322, 0.860646, -0.227968},
                 {0.280085, 0.672501, 0.047413},
                 {-0.011820, 0.042940, 0.968881}}};
    case Vision::tritan:
        return {{{1.255528, -0.076749, -0.178779},
                 {-0.078411, 0.930809, 0.147602},
                 {0.004733, 0.691367, 0.303900}}};
    }
    // Not reached for the four named values; a value outside them would give the zero matrix,
    // which turns every colour black.
    return {};
}

// CIECAM02 for sRGB's viewing conditions: D65 white, adapting luminance 64/π/5 cd/m², background
// 20 %, average surround; then the UCS coordinates J′a′b′.
class Cam02Ucs {
public:
    // The order matters: compressed() reads luminanceFactor and discount, so both must be set
    // before white goes through it. With discount still zero, white would give three responses of
    // 0.1 and an achromatic value of about 0, which coordinates() later divides by.
    Cam02Ucs() {
        // 5 * adapting is about 20.37, so k is about 0.047 and its fourth power almost vanishes.
        // The cube root term decides the result, about 0.273.
        const double k = 1 / (5 * adapting + 1);
        const double k4 = k * k * k * k;
        luminanceFactor =
            0.2 * k4 * 5 * adapting + 0.1 * std::pow(1 - k4, 2) * std::cbrt(5 * adapting);
        // How far the eye adapts to the white: 0 is not at all, 1 is fully. Here it is about 0.83.
        const double d = std::clamp(1 - std::exp((-adapting - 42) / 92) / 3.6, 0.0, 1.0);
        const Vector whiteCone = times(cat02, white);
        for (std::size_t i = 0; i < 3; ++i) {
            // Scales each cone by a blend of full adaptation, which would bring white to 100, and
            // none, a factor of 1. The share d decides between them.
            discount[i] = white[1] * d / whiteCone[i] + 1 - d;
        }
        const Vector w = compressed(white);
        whiteAchromatic = achromatic(w);
    }

    // J′a′b′ of a linear RGB colour.
    Vector coordinates(const Vector& rgb) const {
        Vector xyz = times(srgbToXyz, rgb);
        for (double& v : xyz) {
            // The matrix gives Y = 1 for white, while the white point and the formulas that follow
            // count it as 100.
            v *= 100;
        }
        const Vector c = compressed(xyz);
        // The weights in a and in b each sum to 0, so equal responses give no colour. A grey
        // therefore ends near the origin of the a′b′ plane, whatever its hue angle comes out as.
        const double a = c[0] - 12 * c[1] / 11 + c[2] / 11;
        const double b = (c[0] + c[1] - 2 * c[2]) / 9;
        const double hue = std::atan2(b, a);
        // Varies with hue between 0.7 and 1.2.
        const double eccentricity = 0.25 * (std::cos(hue + 2) + 3.8);
        // Relative to white, so white has lightness 100 and black about 0.
        const double lightness =
            100 * std::pow(achromatic(c) / whiteAchromatic, surroundC * exponentZ());
        const double t =
            (50000.0 / 13 * inductionNc * inductionNbb() * eccentricity * std::hypot(a, b)) /
            (c[0] + c[1] + 21.0 / 20 * c[2]);
        const double chroma = std::pow(t, 0.9) * std::sqrt(lightness / 100) *
                              std::pow(1.64 - std::pow(0.29, n), 0.73);
        const double colourfulness = chroma * std::pow(luminanceFactor, 0.25);
        // Keeps 100 at 100 (170 / 1.7) and raises the middle: lightness 50 becomes 85 / 1.35,
        // about 63.
        const double j = 1.7 * lightness / (1 + 0.007 * lightness);
        // Draws in strong colours: colourfulness 50 becomes about 33. Together with the step above
        // this makes plain straight-line distance usable in distance().
        const double m = std::log(1 + 0.0228 * colourfulness) / 0.0228;
        return {j, m * std::cos(hue), m * std::sin(hue)};
    }

private:
    static constexpr Matrix srgbToXyz{
        {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}};
    static constexpr Matrix cat02{
        {{0.7328, 0.4296, -0.1624}, {-0.7036, 1.6975, 0.0061}, {0.0030, 0.0136, 0.9834}}};
    static constexpr Matrix huntPointerEstevez{
        {{0.38971, 0.68898, -0.07868}, {-0.22981, 1.18340, 0.04641}, {0, 0, 1}}};
    static constexpr Vector white{95.047, 100, 108.883};
    static constexpr double adapting = 64 / std::numbers::pi / 5;
    // The background's luminance relative to white, 20 over 100.
    static constexpr double n = 20.0 / 100;
    static constexpr double surroundC = 0.69;
    static constexpr double inductionNc = 1;

    // Functions rather than constants, since std::sqrt and std::pow aren't constexpr in C++20.
    static double exponentZ() { return 1.48 + std::sqrt(n); }
    static double inductionNbb() { return 0.725 * std::pow(n, -0.2); }

    // The post-adaptation cone responses of an XYZ colour.
    Vector compressed(const Vector& xyz) const {
        Vector cone = times(cat02, xyz);
        for (std::size_t i = 0; i < 3; ++i) {
            // Adaptation happens in the cat02 cone space; the inverse then leads back to XYZ, from
            // where the other cone matrix takes over.
            cone[i] *= discount[i];
        }
        Vector hpe = times(huntPointerEstevez, times(inverse(cat02), cone));
        for (double& v : hpe) {
            // The power is taken of the absolute value and the sign put back afterwards, because a
            // negative base with exponent 0.42 would give NaN. The curve flattens towards 400: an
            // input of 100 gives about 8.5 with the 0.1 included.
            const double p = std::pow(luminanceFactor * std::abs(v) / 100, 0.42);
            v = std::copysign(400 * p / (27.13 + p), v) + 0.1;
        }
        return hpe;
    }
    static double achromatic(const Vector& c) {
        // 0.305 is what three responses of 0.1 add up to (0.2 + 0.1 + 0.005), so black comes out
        // at 0 apart from rounding.
        return (2 * c[0] + c[1] + c[2] / 20 - 0.305) * inductionNbb();
    }

    double luminanceFactor = 0;
    Vector discount{};
    double whiteAchromatic = 0;
};

double distance(Colour first, Colour second, Vision vision) {
    // Depends on no argument, so it is built once, at the first call, and shared by later ones.
    static const Cam02Ucs space;
    const auto seen = [vision](Colour c) {
        // The order is fixed: the simulation matrices hold for linear light, so channels are
        // decoded first, and the viewing conditions come last.
        return space.coordinates(
            times(simulation(vision), Vector{linear(c.red), linear(c.green), linear(c.blue)}));
    };
    const Vector p = seen(first);
    const Vector q = seen(second);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

struct Pair {
    PathKind first;
    PathKind second;
};
// The three kinds give three unordered pairs; distance is symmetric, so the reverse pairs would
// add nothing.
constexpr std::array pairs{Pair{PathKind::data, PathKind::address},
                           Pair{PathKind::data, PathKind::control},
                           Pair{PathKind::address, PathKind::control}};

} // namespace

// Lets the test tables carry these enums as columns and QFETCH read them back.
Q_DECLARE_METATYPE(Vision)
Q_DECLARE_METATYPE(PathKind)

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    void theSpaceIsCam02Ucs();
    void safeColoursStayApart_data();
    void safeColoursStayApart();
    void describedColoursRunTogether();
    void dashes_data();
    void dashes();
    void names();
    void zoom_data();
    void zoom();
};

void TestPaths::theSpaceIsCam02Ucs() {
    // White has J′ 100; black J′ 0; a mid grey lies between them with hardly any colour.
    const Cam02Ucs space;
    const Vector white = space.coordinates({1, 1, 1});
    // The tolerance is needed: the rows of srgbToXyz sum to 95.05 and 108.9 for X and Z, slightly
    // off the 95.047 and 108.883 of the white point.
    QVERIFY(std::abs(white[0] - 100) < 1e-3);
    QVERIFY(std::abs(space.coordinates({0, 0, 0})[0]) < 1e-3);
    const Vector grey = space.coordinates({0.2, 0.2, 0.2});
    QVERIFY(grey[0] > 40 && grey[0] < 70);
    QVERIFY(std::hypot(grey[1], grey[2]) < 3);
}

void TestPaths::safeColoursStayApart_data() {
    QTest::addColumn<Vision>("vision");
    QTest::addColumn<PathKind>("first");
    QTest::addColumn<PathKind>("second");
    const std::array<std::pair<const char*, Vision>, 4> visions{{{"normal", Vision::normal},
                                                                 {"protanopia", Vision::protan},
                                                                 {"deuteranopia", Vision::deutan},
                                                                 {"tritanopia", Vision::tritan}}};
    // Four visions by three pairs make twelve rows. The names go through a printf-style %s, so the
    // text behind pathName() must end in a zero byte.
    for (const auto& [name, vision] : visions) {
        for (const Pair& pair : pairs) {
            QTest::addRow("%s, %s and %s", name, kestrix::pathName(pair.first).data(),
                          kestrix::pathName(pair.second).data())
                << vision << pair.first << pair.second;
        }
    }
}

void TestPaths::safeColoursStayApart() {
    QFETCH(Vision, vision);
    QFETCH(PathKind, first);
    QFETCH(PathKind, second);
    const double apart = distance(kestrix::pathStyle(first, PathLook::safe).colour,
                                  kestrix::pathStyle(second, PathLook::safe).colour, vision);
    QVERIFY2(apart >= 40, qPrintable(QString::number(apart)));
    // A dashed path's colour stands apart from the gaps between its dashes too.
    for (const PathKind kind : {first, second}) {
        const kestrix::PathStyle style = kestrix::pathStyle(kind, PathLook::safe);
        if (style.gap > 0) {
            QVERIFY(distance(style.colour, kestrix::pathGapColour, vision) >= 40);
        }
    }
}

void TestPaths::describedColoursRunTogether() {
    // The address and control paths, green and red, all but meet under protanopia.
    const double apart =
        distance(kestrix::addressPathColour, kestrix::controlPathColour, Vision::protan);
    QVERIFY2(apart < 10, qPrintable(QString::number(apart)));
}

void TestPaths::dashes_data() {
    QTest::addColumn<PathKind>("kind");
    QTest::addColumn<PathLook>("look");
    QTest::addColumn<QString>("ink"); // along 0..17: '#' inked, '.' a gap
    // Eighteen positions hold whole periods of both dash patterns: six on and three off twice,
    // three on and three off three times. A solid path has no gap at any position.
    QTest::newRow("data, described")
        << PathKind::data << PathLook::described << QStringLiteral("##################");
    QTest::newRow("address, described")
        << PathKind::address << PathLook::described << QStringLiteral("##################");
    QTest::newRow("control, described")
        << PathKind::control << PathLook::described << QStringLiteral("##################");
    QTest::newRow("data, safe") << PathKind::data << PathLook::safe
                                << QStringLiteral("##################");
    QTest::newRow("address, safe")
        << PathKind::address << PathLook::safe << QStringLiteral("######...######...");
    QTest::newRow("control, safe")
        << PathKind::control << PathLook::safe << QStringLiteral("###...###...###...");
}

void TestPaths::dashes() {
    QFETCH(PathKind, kind);
    QFETCH(PathLook, look);
    QFETCH(QString, ink);
    QString drawn;
    for (int along = 0; along < ink.size(); ++along) {
        drawn += kestrix::inked(kestrix::pathStyle(kind, look), along) ? '#' : '.';
    }
    QCOMPARE(drawn, ink);
}

void TestPaths::names() {
    QCOMPARE(kestrix::pathName(PathKind::data), "data path");
    QCOMPARE(kestrix::pathName(PathKind::address), "address path");
    QCOMPARE(kestrix::pathName(PathKind::control), "control path");
}

void TestPaths::zoom_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("outline");
    QTest::addColumn<int>("font");
    // Halves round up: at 125 % the width 552.5 becomes 553, at 150 % the outline 1.5 becomes 2,
    // and at 250 % the font 27.5 becomes 28.
    QTest::newRow("100 %") << 100 << 442 << 305 << 1 << 11;
    QTest::newRow("125 %") << 125 << 553 << 381 << 1 << 14;
    QTest::newRow("150 %") << 150 << 663 << 458 << 2 << 17;
    QTest::newRow("175 %") << 175 << 774 << 534 << 2 << 19;
    QTest::newRow("200 %") << 200 << 884 << 610 << 2 << 22;
    QTest::newRow("250 %") << 250 << 1105 << 763 << 3 << 28;
    QTest::newRow("300 %") << 300 << 1326 << 915 << 3 << 33;
}

void TestPaths::zoom() {
    QFETCH(int, percent);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, outline);
    QFETCH(int, font);
    const kestrix::Size client = kestrix::zoomed(kestrix::clientSize, percent);
    QCOMPARE(client.width, width);
    QCOMPARE(client.height, height);
    QCOMPARE(kestrix::zoomed(1, percent), outline);
    QCOMPARE(kestrix::zoomed(11, percent), font);
    // Items that meet in the layout meet when zoomed: the MWB box's right edge and its bar.
    const kestrix::Rect box = kestrix::zoomed(kestrix::Rect{160, 216, 97, 41}, percent);
    const kestrix::Rect bar = kestrix::zoomed(kestrix::Rect{256, 232, 41, 9}, percent);
    // The edges are rounded and the size is their difference, so shared edges stay shared. At 125
    // % the box's right edge, 257, lands on 321 and the bar's left, 256, on 320: the overlap of
    // one unit survives.
    QCOMPARE(box.x + box.width, kestrix::zoomed(160 + 97, percent));
    QCOMPARE(bar.x, kestrix::zoomed(256, percent));
    QVERIFY(bar.x < box.x + box.width);
    QCOMPARE(bar.height, kestrix::zoomed(232 + 9, percent) - kestrix::zoomed(232, percent));
}

QTEST_APPLESS_MAIN(TestPaths)
#include "test_paths.moc"
