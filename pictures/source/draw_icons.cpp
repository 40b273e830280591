// Draws the program's two icons and writes them as Windows .ico files.
//
// Usage: draw_icons OUTPUT_FOLDER
//
// The committed pictures/globe.ico and pictures/browser.ico are this
// program's output; a test runs it again and compares the bytes, so nothing
// here may depend on time, fonts or the environment.

#include "WriteFile.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <vector>

namespace {

// Every picture is drawn this many times larger than its final size and then
// averaged down, so edges get coverage-weighted colours before quantising.
constexpr int kSupersample = 16;

struct Colour {
    double r = 0, g = 0, b = 0;
};

// A downscaled picture: unpremultiplied colour plus coverage per pixel, and
// the 16-colour index that covers most of each pixel.
struct Picture {
    int size = 0;
    std::vector<Colour> colour;
    std::vector<double> alpha;
    std::vector<std::uint8_t> vga;
};

// An image ready for the file: palette indices and the transparency mask.
struct IconImage {
    int size = 0;
    int bitCount = 0;
    std::vector<QRgb> palette;
    std::vector<std::uint8_t> index;
    std::vector<bool> transparent;
};

const std::array<QRgb, 16> kVgaPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Distance that weighs green most and shifts red/blue weight with redness, a
// cheap stand-in for perceived difference that keeps blues from turning grey.
double distance(const Colour &c, QRgb p)
{
    const double dr = c.r - qRed(p);
    const double dg = c.g - qGreen(p);
    const double db = c.b - qBlue(p);
    const double rMean = (c.r + qRed(p)) / 2.0;
    return (2.0 + rMean / 256.0) * dr * dr + 4.0 * dg * dg
        + (2.0 + (255.0 - rMean) / 256.0) * db * db;
}

int nearest(const Colour &c, const std::vector<QRgb> &palette)
{
    int best = 0;
    double bestDistance = distance(c, palette[0]);
    for (int i = 1; i < int(palette.size()); ++i) {
        const double d = distance(c, palette[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

using Scene = std::function<void(QPainter &, int size)>;

Picture render(int size, const Scene &scene)
{
    const int big = size * kSupersample;
    QImage image(big, big, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Scenes are drawn in a unit square so one description serves all sizes.
        painter.scale(big, big);
        scene(painter, size);
    }

    Picture picture;
    picture.size = size;
    picture.colour.resize(size * size);
    picture.alpha.resize(size * size);
    picture.vga.resize(size * size);
    const std::vector<QRgb> vga(kVgaPalette.begin(), kVgaPalette.end());
    std::map<QRgb, int> nearestVga;
    const double samples = kSupersample * kSupersample;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            std::array<double, 16> votes{};
            for (int sy = 0; sy < kSupersample; ++sy) {
                const QRgb *line = reinterpret_cast<const QRgb *>(
                    image.constScanLine(y * kSupersample + sy));
                for (int sx = 0; sx < kSupersample; ++sx) {
                    const QRgb p = line[x * kSupersample + sx];
                    const int pa = qAlpha(p);
                    if (pa == 0)
                        continue;
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    a += pa;
                    const QRgb own = qRgb((qRed(p) * 255 + pa / 2) / pa,
                                          (qGreen(p) * 255 + pa / 2) / pa,
                                          (qBlue(p) * 255 + pa / 2) / pa);
                    auto found = nearestVga.find(own);
                    if (found == nearestVga.end()) {
                        const Colour c{double(qRed(own)), double(qGreen(own)), double(qBlue(own))};
                        found = nearestVga.emplace(own, nearest(c, vga)).first;
                    }
                    votes[found->second] += pa;
                }
            }
            const int i = y * size + x;
            picture.alpha[i] = a / (255.0 * samples);
            if (a > 0) {
                // Colours are premultiplied, so dividing by the summed alpha
                // gives the drawing's own colour at a partly covered edge
                // instead of a blend towards the transparent black around it.
                picture.colour[i] = {255.0 * r / a, 255.0 * g / a, 255.0 * b / a};
            }
            // With only 16 colours an averaged edge turns into stray pixels
            // of unrelated colours; the colour that covers most of the pixel
            // keeps outlines and shapes crisp instead.
            picture.vga[i] = std::uint8_t(std::max_element(votes.begin(), votes.end()) - votes.begin());
        }
    }
    return picture;
}

// Half coverage decides whether a pixel belongs to the picture.
bool isTransparent(const Picture &picture, int i)
{
    return picture.alpha[i] < 0.5;
}

IconImage emptyIcon(const Picture &picture, std::vector<QRgb> palette, int bitCount)
{
    IconImage icon;
    icon.size = picture.size;
    icon.bitCount = bitCount;
    icon.palette = std::move(palette);
    const int count = picture.size * picture.size;
    icon.index.assign(count, 0);
    icon.transparent.resize(count);
    for (int i = 0; i < count; ++i)
        icon.transparent[i] = isTransparent(picture, i);
    return icon;
}

IconImage toVga(const Picture &picture)
{
    IconImage icon = emptyIcon(picture, std::vector<QRgb>(kVgaPalette.begin(), kVgaPalette.end()), 4);
    for (std::size_t i = 0; i < icon.index.size(); ++i) {
        if (!icon.transparent[i])
            icon.index[i] = picture.vga[i];
    }
    return icon;
}

QRgb toRgb(const Colour &c)
{
    auto channel = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
    return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

// Median cut: splits the box of colours with the widest channel range at its
// weighted median until there are enough boxes, then takes each box's mean.
std::vector<QRgb> medianCut(const std::map<QRgb, int> &histogram, int wanted)
{
    struct Entry {
        QRgb rgb;
        int count;
    };
    using Box = std::vector<Entry>;
    std::vector<Box> boxes(1);
    for (const auto &[rgb, count] : histogram)
        boxes[0].push_back({rgb, count});

    auto channel = [](QRgb rgb, int c) { return c == 0 ? qRed(rgb) : c == 1 ? qGreen(rgb) : qBlue(rgb); };
    auto widest = [&](const Box &box, int &range) {
        int bestChannel = 0;
        range = -1;
        for (int c = 0; c < 3; ++c) {
            int lo = 255, hi = 0;
            for (const Entry &e : box) {
                lo = std::min(lo, channel(e.rgb, c));
                hi = std::max(hi, channel(e.rgb, c));
            }
            if (hi - lo > range) {
                range = hi - lo;
                bestChannel = c;
            }
        }
        return bestChannel;
    };

    while (int(boxes.size()) < wanted) {
        int pick = -1, pickRange = 0, pickChannel = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            if (boxes[i].size() < 2)
                continue;
            int range = 0;
            const int c = widest(boxes[i], range);
            if (range > pickRange) {
                pick = i;
                pickRange = range;
                pickChannel = c;
            }
        }
        if (pick < 0)
            break;
        Box &box = boxes[pick];
        std::stable_sort(box.begin(), box.end(), [&](const Entry &a, const Entry &b) {
            return channel(a.rgb, pickChannel) < channel(b.rgb, pickChannel);
        });
        long total = 0;
        for (const Entry &e : box)
            total += e.count;
        long running = 0;
        std::size_t cut = 1;
        for (std::size_t i = 0; i + 1 < box.size(); ++i) {
            running += box[i].count;
            cut = i + 1;
            if (2 * running >= total)
                break;
        }
        Box upper(box.begin() + long(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }

    std::vector<QRgb> result;
    for (const Box &box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (const Entry &e : box) {
            r += qRed(e.rgb) * double(e.count);
            g += qGreen(e.rgb) * double(e.count);
            b += qBlue(e.rgb) * double(e.count);
            n += e.count;
        }
        result.push_back(toRgb({r / n, g / n, b / n}));
    }
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

// A palette made for this one picture. Entry 0 stays black because
// transparent pixels carry index 0; the rest is padded with black so every
// 8-bit image has a full 256-entry table, which old icon loaders expect.
IconImage toOwnPalette(const Picture &picture)
{
    std::map<QRgb, int> histogram;
    for (int i = 0; i < picture.size * picture.size; ++i) {
        if (!isTransparent(picture, i))
            ++histogram[toRgb(picture.colour[i])];
    }
    std::vector<QRgb> colours = medianCut(histogram, 255);
    std::vector<QRgb> palette{qRgb(0, 0, 0)};
    for (QRgb c : colours) {
        if ((c & 0xFFFFFF) != 0)
            palette.push_back(c);
    }
    palette.resize(256, qRgb(0, 0, 0));
    IconImage icon = emptyIcon(picture, std::move(palette), 8);
    for (std::size_t i = 0; i < icon.index.size(); ++i) {
        if (!icon.transparent[i])
            icon.index[i] = std::uint8_t(nearest(picture.colour[i], icon.palette));
    }
    return icon;
}

void putU16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void putU32(QByteArray &out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((v >> shift) & 0xFF));
}

QByteArray resource(const IconImage &icon)
{
    const int n = icon.size;
    const int xorStride = ((n * icon.bitCount + 31) / 32) * 4;
    const int andStride = ((n + 31) / 32) * 4;
    const int xorBytes = xorStride * n;
    const int andBytes = andStride * n;

    QByteArray out;
    putU32(out, 40);
    putU32(out, std::uint32_t(n));
    putU32(out, std::uint32_t(2 * n)); // The XOR image and the AND mask stacked.
    putU16(out, 1);
    putU16(out, icon.bitCount);
    putU32(out, 0);
    putU32(out, std::uint32_t(xorBytes + andBytes));
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, std::uint32_t(icon.palette.size()));
    putU32(out, 0);

    for (QRgb c : icon.palette) {
        out.append(char(qBlue(c)));
        out.append(char(qGreen(c)));
        out.append(char(qRed(c)));
        out.append(char(0));
    }

    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(xorStride, '\0');
        for (int x = 0; x < n; ++x) {
            const int v = icon.index[y * n + x];
            if (icon.bitCount == 8)
                row[x] = char(v);
            else
                row[x / 2] = char(row[x / 2] | (x % 2 == 0 ? v << 4 : v));
        }
        out.append(row);
    }

    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(andStride, '\0');
        for (int x = 0; x < n; ++x) {
            if (icon.transparent[y * n + x])
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(row);
    }
    return out;
}

QByteArray iconFile(const std::vector<IconImage> &images)
{
    std::vector<QByteArray> resources;
    for (const IconImage &image : images)
        resources.push_back(resource(image));

    QByteArray out;
    putU16(out, 0);
    putU16(out, 1);
    putU16(out, int(images.size()));
    std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const IconImage &image = images[i];
        out.append(char(image.size));
        out.append(char(image.size));
        out.append(char(image.bitCount == 4 ? 16 : 0));
        out.append(char(0));
        putU16(out, 1);
        putU16(out, image.bitCount);
        putU32(out, std::uint32_t(resources[i].size()));
        putU32(out, offset);
        offset += std::uint32_t(resources[i].size());
    }
    for (const QByteArray &r : resources)
        out.append(r);
    return out;
}

// Path set operations flatten curves to lines with a tolerance meant for
// device pixels; in the unit square that would turn every circle into a
// polygon, so they run on a copy blown up far enough to hide the facets.
enum class PathOp { Unite, Subtract, Intersect };

QPainterPath combine(const QPainterPath &a, PathOp op, const QPainterPath &b)
{
    const QTransform up = QTransform::fromScale(4096, 4096);
    const QPainterPath ba = up.map(a);
    const QPainterPath bb = up.map(b);
    QPainterPath result = op == PathOp::Unite ? ba.united(bb)
        : op == PathOp::Subtract               ? ba.subtracted(bb)
                                               : ba.intersected(bb);
    return up.inverted().map(result);
}

// ---------------------------------------------------------------------------
// The globe with a magnifying glass.

// The centre sits on a pixel corner at both sizes and the radius is a whole
// number of pixels, so the outline comes out round without stray pixels.
const QPointF kGlobeCentre(0.4375, 0.4375);

double globeRadius(int size)
{
    return size >= 32 ? 13.0 / 32 : 6.0 / 16;
}

QPainterPath landMasses()
{
    // Invented coastlines in the unit square of the globe (-1..1), kept
    // chunky so that they survive at 16 pixels.
    QPainterPath land;

    QPainterPath west;
    west.moveTo(-0.78, -0.50);
    west.cubicTo(-0.55, -0.78, -0.15, -0.80, 0.02, -0.62);
    west.cubicTo(0.10, -0.50, -0.08, -0.40, -0.22, -0.32);
    west.cubicTo(-0.35, -0.22, -0.38, -0.05, -0.45, 0.05);
    west.cubicTo(-0.38, 0.20, -0.25, 0.35, -0.28, 0.60);
    west.cubicTo(-0.32, 0.80, -0.45, 0.70, -0.50, 0.45);
    west.cubicTo(-0.55, 0.25, -0.72, 0.10, -0.80, -0.10);
    west.cubicTo(-0.88, -0.30, -0.88, -0.42, -0.78, -0.50);
    west.closeSubpath();
    land.addPath(west);

    QPainterPath east;
    east.moveTo(0.25, -0.55);
    east.cubicTo(0.45, -0.75, 0.80, -0.55, 0.92, -0.25);
    east.cubicTo(0.98, 0.00, 0.75, 0.05, 0.62, 0.10);
    east.cubicTo(0.55, 0.30, 0.40, 0.45, 0.28, 0.35);
    east.cubicTo(0.18, 0.25, 0.30, 0.05, 0.20, -0.08);
    east.cubicTo(0.10, -0.22, 0.12, -0.42, 0.25, -0.55);
    east.closeSubpath();
    land.addPath(east);

    QPainterPath south;
    south.moveTo(0.20, 0.62);
    south.cubicTo(0.40, 0.52, 0.62, 0.58, 0.60, 0.75);
    south.cubicTo(0.52, 0.92, 0.25, 0.92, 0.12, 0.80);
    south.cubicTo(0.05, 0.72, 0.10, 0.66, 0.20, 0.62);
    south.closeSubpath();
    land.addPath(south);

    return land;
}

// Sea and land are lit from the upper left: the light colour up to
// `lightTo`, the dark one from `darkFrom` on.
QRadialGradient globeShading(QPointF c, double r, const QColor &light, const QColor &dark, double lightTo, double darkFrom)
{
    QRadialGradient shading(c + QPointF(-0.35 * r, -0.40 * r), 1.6 * r);
    shading.setColorAt(0.0, light);
    shading.setColorAt(lightTo, light);
    shading.setColorAt(darkFrom, dark);
    shading.setColorAt(1.0, dark);
    return shading;
}

void drawGlobe(QPainter &p, int size)
{
    const double px = 1.0 / size;
    const QPointF c = kGlobeCentre;
    const double r = globeRadius(size);

    QPainterPath disc;
    disc.addEllipse(c, r, r);

    p.setPen(Qt::NoPen);
    p.setBrush(globeShading(c, r, QColor(0, 0, 255), QColor(0, 0, 128), 0.62, 0.70));
    p.drawPath(disc);

    p.save();
    p.setClipPath(disc);

    // The grid runs over the sea only; across the land it would break the
    // continents into fragments at these sizes. Its lines sit on pixel
    // centres, since a one-pixel line on a pixel edge smears over two.
    if (size >= 32) {
        const QPointF g = c + QPointF(0.5 * px, 0.5 * px);
        const double lat = 7.0 * px;
        const double half = std::sqrt(r * r - lat * lat);
        p.setPen(QPen(QColor(0, 128, 128), 1.0 * px));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(g, 6.0 * px, r);
        p.drawLine(QPointF(g.x(), g.y() - r), QPointF(g.x(), g.y() + r));
        p.drawLine(QPointF(g.x() - r, g.y()), QPointF(g.x() + r, g.y()));
        p.drawLine(QPointF(g.x() - half, g.y() - lat), QPointF(g.x() + half, g.y() - lat));
        p.drawLine(QPointF(g.x() - half, g.y() + lat), QPointF(g.x() + half, g.y() + lat));
    }

    QTransform toGlobe;
    toGlobe.translate(c.x(), c.y());
    toGlobe.scale(r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(globeShading(c, r, QColor(0, 255, 0), QColor(0, 128, 0), 0.45, 0.53));
    p.drawPath(toGlobe.map(landMasses()));
    p.restore();

    // A dark rim keeps the globe's edge readable on any background.
    p.setPen(QPen(QColor(0, 0, 128), 1.0 * px));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r - 0.5 * px, r - 0.5 * px);
}

void drawMagnifier(QPainter &p, int size)
{
    const double px = 1.0 / size;
    const bool large = size >= 32;
    // The lens is centred on a pixel corner with a whole-pixel rim radius so
    // that its rings close without gaps.
    const QPointF lens(0.625, 0.625);
    const double lensRadius = large ? 6.0 * px : 3.5 * px;
    const double rim = large ? 2.0 * px : 1.0 * px;
    const QPointF handleEnd(0.93, 0.93);

    // Handle first, so the rim overlaps its inner end.
    const double diag = std::sqrt(0.5);
    const QPointF handleStart = lens + QPointF(diag, diag) * lensRadius;
    p.setPen(QPen(QColor(0, 0, 0), large ? 0.14 : 0.16, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(handleStart, handleEnd);
    if (large) {
        // A grey glint down the handle, a little off its axis, gives it some
        // roundness; without it the handle is a flat black bar.
        const QPointF offAxis = QPointF(-0.5 * px, 0.5 * px);
        const QPointF along(px, px);
        p.setPen(QPen(QColor(128, 128, 128), 1.0 * px, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(handleStart + offAxis + 2.0 * along, handleEnd + offAxis - 1.5 * along);
    }

    // Through the glass the globe looks nearer and brighter.
    QPainterPath glass;
    glass.addEllipse(lens, lensRadius, lensRadius);
    p.save();
    p.setClipPath(glass);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 255, 255));
    p.drawPath(glass);
    QTransform zoom;
    const double scale = 1.5;
    zoom.translate(lens.x(), lens.y());
    const double r = globeRadius(size);
    zoom.scale(scale * r, scale * r);
    zoom.translate((kGlobeCentre.x() - lens.x()) / r, (kGlobeCentre.y() - lens.y()) / r);
    p.setBrush(QColor(0, 255, 0));
    p.drawPath(zoom.map(landMasses()));
    if (large) {
        p.setPen(QPen(QColor(255, 255, 255), 1.0 * px, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        const double g = lensRadius - 2.5 * px;
        p.drawArc(QRectF(lens.x() - g, lens.y() - g, 2 * g, 2 * g), 100 * 16, 60 * 16);
    }
    p.restore();

    // Rim: light metal with a dark outer line to part it from the globe.
    p.setBrush(Qt::NoBrush);
    if (large) {
        p.setPen(QPen(QColor(0, 0, 0), 1.0 * px));
        p.drawEllipse(lens, lensRadius + rim * 0.5 + 0.5 * px, lensRadius + rim * 0.5 + 0.5 * px);
    }
    p.setPen(QPen(QColor(192, 192, 192), rim));
    p.drawEllipse(lens, lensRadius, lensRadius);
}

void drawGlobeIcon(QPainter &p, int size)
{
    drawGlobe(p, size);
    drawMagnifier(p, size);
}

// ---------------------------------------------------------------------------
// The browser: a lower-case "e" with a tilted ring around it.

// At 16 pixels the centre is a pixel corner, the middle of the letter laid
// out pixel by pixel below.
QPointF letterCentre(int size)
{
    return size >= 32 ? QPointF(0.50, 0.52) : QPointF(8.0 / 16, 8.0 / 16);
}

// At 16 pixels no curve survives quantising intact, so the letter is laid
// out pixel by pixel: each row lists the covered runs as [first, last].
QPainterPath smallLetterE()
{
    struct Run {
        int y, first, last;
    };
    static const Run runs[] = {
        {3, 5, 10},
        {4, 4, 11},
        {5, 3, 4}, {5, 11, 12},
        {6, 3, 4}, {6, 11, 12},
        {7, 3, 12},
        {8, 3, 4},
        {9, 3, 4}, {9, 11, 12},
        {10, 4, 11},
        {11, 5, 10},
    };
    QPainterPath path;
    for (const Run &run : runs)
        path.addRect(QRectF(run.first / 16.0, run.y / 16.0, (run.last - run.first + 1) / 16.0, 1 / 16.0));
    return path;
}

QPainterPath letterE(int size)
{
    if (size < 32)
        return smallLetterE();
    const QPointF c = letterCentre(size);
    const double outer = 0.32;
    const double stroke = 0.12;
    const double inner = outer - stroke;
    const double barHeight = 0.09;
    const double barTop = c.y() - barHeight * 0.6;
    const double barBottom = barTop + barHeight;

    QPainterPath ring;
    ring.addEllipse(c, outer, outer);
    QPainterPath hole;
    hole.addEllipse(c, inner, inner);
    ring = combine(ring, PathOp::Subtract, hole);

    // The mouth of the letter opens to the lower right, below the bar.
    QPainterPath mouth;
    const double reach = 2.0 * outer;
    const double angle = 38.0 * std::numbers::pi / 180.0;
    mouth.moveTo(c.x(), barBottom);
    mouth.lineTo(c.x() + reach, barBottom);
    mouth.lineTo(c.x() + reach * std::cos(angle), c.y() + reach * std::sin(angle));
    mouth.closeSubpath();
    ring = combine(ring, PathOp::Subtract, mouth);

    QPainterPath bar;
    bar.addRect(QRectF(c.x() - inner - 0.01, barTop, 2 * inner + 0.02, barHeight));
    return combine(ring, PathOp::Unite, bar);
}

QTransform orbitFrame(int size)
{
    QTransform t;
    t.translate(letterCentre(size).x(), letterCentre(size).y() + (size >= 32 ? 0.03 : 0.05));
    t.rotate(size >= 32 ? -22 : -18);
    return t;
}

// The ring is the space between two ellipses whose centres are slightly
// apart, which makes the band swell at the bottom and thin out at the top.
QPainterPath orbit(int size)
{
    const double px = 1.0 / size;
    const double rx = size >= 32 ? 0.47 : 0.49;
    const double ry = size >= 32 ? 0.20 : 0.22;
    const double top = std::max(0.03, 1.0 * px);
    const double bottom = std::max(0.07, 1.2 * px);
    QPainterPath outer;
    outer.addEllipse(QPointF(0, 0), rx, ry);
    QPainterPath inner;
    inner.addEllipse(QPointF(0.0, (top - bottom) / 2), rx - (top + bottom) / 2, ry - (top + bottom) / 2);
    return orbitFrame(size).map(combine(outer, PathOp::Subtract, inner));
}

// The upper half of the ring, in its own tilted frame, passes behind the
// letter and the lower half in front of it. Whatever is behind is hidden by
// the letter's whole disc, eye included, because a sliver of ring seen
// through the eye only reads as noise. At 16 pixels a ring in front of the
// mouth would hide what makes the letter an "e", so there it comes to the
// front only on the left.
QPainterPath orbitPart(int size, bool front)
{
    QPainterPath half;
    half.addRect(QRectF(-1, front ? 0 : -1, 2, 1));
    QPainterPath ring = combine(orbit(size), PathOp::Intersect, orbitFrame(size).map(half));
    if (size < 32) {
        QPainterPath left;
        left.addRect(QRectF(0, 0, letterCentre(size).x() - 1.0 / size, 1));
        ring = front ? combine(ring, PathOp::Intersect, left)
                     : combine(ring, PathOp::Unite, combine(orbit(size), PathOp::Subtract, left));
    }
    if (!front) {
        QPainterPath disc;
        disc.addEllipse(letterCentre(size), 0.3, 0.3);
        ring = combine(ring, PathOp::Subtract, disc);
    }
    return ring;
}

void drawOrbitPart(QPainter &p, int size, bool front)
{
    QLinearGradient fill(QPointF(0.1, 0.75), QPointF(0.9, 0.35));
    fill.setColorAt(0.0, QColor(0, 255, 255));
    fill.setColorAt(0.6, QColor(0, 255, 255));
    fill.setColorAt(0.75, QColor(0, 160, 192));
    fill.setColorAt(1.0, QColor(0, 128, 128));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawPath(orbitPart(size, front));
}

void drawBrowserIcon(QPainter &p, int size)
{
    const double px = 1.0 / size;
    drawOrbitPart(p, size, false);

    QLinearGradient blue(QPointF(0.3, 0.2), QPointF(0.7, 0.85));
    blue.setColorAt(0.0, QColor(40, 110, 255));
    blue.setColorAt(0.40, QColor(0, 0, 255));
    blue.setColorAt(0.75, QColor(0, 0, 230));
    blue.setColorAt(1.0, QColor(0, 0, 150));
    p.setBrush(blue);
    // At 16 pixels an outline would fill the letter's eye.
    if (size >= 32)
        p.setPen(QPen(QColor(0, 0, 128), 1.0 * px));
    else
        p.setPen(Qt::NoPen);
    p.drawPath(letterE(size));

    drawOrbitPart(p, size, true);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_icons OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);

    std::vector<IconImage> globe;
    for (int size : {32, 16})
        globe.push_back(toVga(render(size, drawGlobeIcon)));

    std::vector<IconImage> browser;
    for (int size : {48, 32, 16}) {
        const Picture picture = render(size, drawBrowserIcon);
        browser.push_back(toVga(picture));
        browser.push_back(toOwnPalette(picture));
    }

    const bool ok = writeFile("draw_icons", folder + QStringLiteral("/globe.ico"), iconFile(globe))
        && writeFile("draw_icons", folder + QStringLiteral("/browser.ico"), iconFile(browser));
    return ok ? 0 : 1;
}
