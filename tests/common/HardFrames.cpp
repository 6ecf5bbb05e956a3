/*
 * Builds a fixed list of grey frames, each with the same QR code made hard to read in its own way.
 * modules() encodes text() at one pixel a module, and scene() lays that over a codeless background
 * through a transform given by scaled(), rotated() or tilted(). blurred(), faded(), noisy() and
 * shaded() then work on the pixels of a finished frame. Those four take an image by value and
 * return it changed, so the calls in all() can nest.
 */
#include "common/HardFrames.h"

#include <QPainter>
#include <QTransform>

#include <qrencode.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/CodeImages.h"

namespace HardFrames {
namespace {

// The pixel loops below run to these bounds instead of asking the image, and take one byte a
// pixel, so they only suit frames shaped like those from scene().
constexpr int width = 1280;
constexpr int height = 720;

// The code at one pixel a module, with its four-module quiet zone.
QImage modules()
{
    const QByteArray data = text().toLatin1();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char*>(data.data()), 0,
                          QR_ECLEVEL_Q),
        &QRcode_free);
    // The 30 characters need a 29-module symbol at level Q, so the side is 29 + 8 = 37 px and the
    // code starts at (4, 4).
    const int side = code->width + 8;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < code->width; ++y) {
        uchar* line = image.scanLine(y + 4);
        for (int x = 0; x < code->width; ++x)
            line[x + 4] = (code->data[y * code->width + x] & 1) ? 0 : 255;
    }
    return image;
}

// The frame's background (shapes, no code) with the code laid over its middle by `place`, which
// maps the one-pixel-a-module code centred on the origin into the frame.
QImage scene(const std::function<QTransform(double side)>& place)
{
    QImage frame = CodeImages::noCode(width, height).convertToFormat(QImage::Format_Grayscale8);
    const QImage code = modules();
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = code.width();
    // Qt applies the left factor first: `place` works about the origin, which is the code's
    // centre, and the shift to (640, 360) follows. Swapped, a scale would move the centre as well.
    painter.setTransform(place(side) * QTransform::fromTranslate(width / 2.0, height / 2.0));
    painter.drawImage(QPointF(-side / 2, -side / 2), code);
    return frame;
}

QImage scaled(double moduleSize)
{
    return scene([=](double) { return QTransform::fromScale(moduleSize, moduleSize); });
}

QImage rotated(double moduleSize, double degrees)
{
    return scene([=](double) {
        return QTransform::fromScale(moduleSize, moduleSize) * QTransform().rotate(degrees);
    });
}

// The code's square seen from one side: its right edge nearer than its left by `ratio`.
QImage tilted(double moduleSize, double ratio)
{
    return scene([=](double side) {
        // With 4 px modules the side is 37 * 4 = 148 px, so h is 74. At ratio 2 the right edge
        // keeps its 148 px and the left one shrinks to 74.
        const double h = side * moduleSize / 2;
        const QPolygonF square{QPointF(-side / 2, -side / 2), QPointF(side / 2, -side / 2),
                               QPointF(side / 2, side / 2), QPointF(-side / 2, side / 2)};
        // The corners go in the same order as in `square`, since quadToQuad() pairs them by index.
        const QPolygonF seen{QPointF(-h, -h / ratio), QPointF(h, -h), QPointF(h, h),
                             QPointF(-h, h / ratio)};
        QTransform transform;
        QTransform::quadToQuad(square, seen, transform);
        return transform;
    });
}

// Three box blurs of `radius` one after the other, close to a Gaussian.
QImage blurred(QImage image, int radius)
{
    // Holds an untouched copy of the row or column, because the averages are written back in
    // place; sized for the longer of the two.
    std::vector<int> line(size_t(std::max(width, height)));
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[size_t(x)] = row[x];
            for (int x = 0; x < width; ++x) {
                // Past the border the edge pixel repeats, so the divisor stays 2 * radius + 1:
                // five samples for radius 2.
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += line[size_t(std::clamp(x + k, 0, width - 1))];
                row[x] = uchar(sum / (2 * radius + 1));
            }
        }
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                line[size_t(y)] = image.scanLine(y)[x];
            for (int y = 0; y < height; ++y) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += line[size_t(std::clamp(y + k, 0, height - 1))];
                image.scanLine(y)[x] = uchar(sum / (2 * radius + 1));
            }
        }
    }
    return image;
}

// Every level squeezed into `low` .. `high`.
QImage faded(QImage image, int low, int high)
{
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        // With 100 and 160, black becomes 100, white 160, and 128 gives 100 + 60 * 128 / 255 =
        // 130.
        for (int x = 0; x < width; ++x)
            row[x] = uchar(low + (high - low) * row[x] / 255);
    }
    return image;
}

// Noise of about `sigma` levels, from a fixed seed.
QImage noisy(QImage image, int sigma)
{
    uint32_t state = 12345;
    const auto uniform = [&] {
        // The unsigned arithmetic wraps at 32 bits, as the generator needs; the top byte is taken
        // because the low bits of such a generator repeat quickly.
        state = state * 1664525u + 1013904223u;
        return int(state >> 24) - 128; // -128 .. 127
    };
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // The sum of four uniforms is near normal with a deviation of 148.
            const int noise = (uniform() + uniform() + uniform() + uniform()) * sigma / 148;
            // Without the clamp 255 + 10 would wrap to 9 in a byte, a dark speck on white.
            row[x] = uchar(std::clamp(row[x] + noise, 0, 255));
        }
    }
    return image;
}

// Light falling off from the left edge to `darkest` of itself at the right.
QImage shaded(QImage image, double darkest)
{
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        // The factor falls in a straight line from 1 at x = 0; with `darkest` at 0.25, white ends
        // as 63 in the last column.
        for (int x = 0; x < width; ++x)
            row[x] = uchar(row[x] * (1.0 - (1.0 - darkest) * x / (width - 1)));
    }
    return image;
}

} // namespace

QString text()
{
    return QStringLiteral("717565737c317c31327c6576656e74");
}

QList<Frame> all()
{
    return {
        {QStringLiteral("blur 1, 6 px modules"), blurred(scaled(6), 1)},
        {QStringLiteral("blur 2, 8 px modules"), blurred(scaled(8), 2)},
        {QStringLiteral("blur 3, 8 px modules"), blurred(scaled(8), 3)},
        {QStringLiteral("blur 2, 6 px modules"), blurred(scaled(6), 2)},
        {QStringLiteral("contrast, 60 levels"), faded(scaled(4), 100, 160)},
        {QStringLiteral("contrast, 40 levels"), faded(scaled(4), 110, 150)},
        {QStringLiteral("contrast, 24 levels"), faded(scaled(4), 118, 142)},
        {QStringLiteral("contrast, 30 levels in the dark"), faded(scaled(4), 10, 40)},
        {QStringLiteral("modules, 2 px"), scaled(2)},
        {QStringLiteral("modules, 1.6 px"), scaled(1.6)},
        {QStringLiteral("modules, 1.2 px"), scaled(1.2)},
        {QStringLiteral("rotation, 15 degrees"), rotated(4, 15)},
        {QStringLiteral("rotation, 45 degrees, 2 px modules"), rotated(2, 45)},
        {QStringLiteral("rotation, 200 degrees"), rotated(3, 200)},
        {QStringLiteral("perspective, 1.5"), tilted(4, 1.5)},
        {QStringLiteral("perspective, 2"), tilted(4, 2)},
        {QStringLiteral("noise, 30 levels"), noisy(scaled(4), 30)},
        {QStringLiteral("uneven light"), shaded(scaled(4), 0.25)},
    };
}

} // namespace HardFrames
