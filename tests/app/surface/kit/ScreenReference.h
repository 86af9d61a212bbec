#pragma once
// Compares a picture with its reference in tests/app/surface/screens/<name>.png.
// Pictures of art compare exactly; pictures with text allow a channel
// difference of up to 8 on at most 0.1 % of the pixels (font rendering may
// differ slightly between FreeType versions). On a mismatch the actual picture
// and a difference map are written to the build tree and named in the message.
// UPDATE_SCREENSHOTS=1 rewrites the reference instead; look at it before
// committing.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/support/SourcePaths.h"

namespace vnl::surface::test {

using test_support::binaryPath;
using test_support::sourcePath;

enum class Tolerance { Exact, Text };

inline constexpr int kTextChannelTolerance = 8;
inline constexpr double kTextPixelShare = 0.001;

// Silver above dark: one sheet for both finishes of a window.
inline QImage stacked(const QImage& top, const QImage& bottom) {
    QImage sheet(std::max(top.width(), bottom.width()), top.height() + bottom.height(),
                 QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, top);
    painter.drawImage(0, top.height(), bottom);
    return sheet;
}

// Empty when the picture matches, else what differs and where to look.
inline std::string differenceFromReference(const QImage& picture, const std::string& name,
                                           Tolerance tolerance) {
    const QString reference =
        QString::fromStdString(sourcePath("tests/app/surface/screens/" + name + ".png"));
    const QImage actual = picture.convertToFormat(QImage::Format_ARGB32);
    if (const char* update = std::getenv("UPDATE_SCREENSHOTS");
        update && std::string(update) == "1") {
        return actual.save(reference) ? std::string() : "cannot write " + reference.toStdString();
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_ARGB32);
    const QString outFolder = QString::fromStdString(binaryPath("surface-screens"));
    QDir().mkpath(outFolder);
    const QString actualPath = outFolder + "/" + QString::fromStdString(name) + ".actual.png";
    const QString diffPath = outFolder + "/" + QString::fromStdString(name) + ".diff.png";
    if (expected.isNull() || expected.size() != actual.size()) {
        actual.save(actualPath);
        return "reference " + reference.toStdString() +
               " is missing or of another size; actual: " + actualPath.toStdString();
    }
    const int limit = tolerance == Tolerance::Exact ? 0 : kTextChannelTolerance;
    QImage diff(actual.size(), QImage::Format_ARGB32);
    diff.fill(Qt::black);
    long differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            const int worst =
                std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                          std::abs(qBlue(a) - qBlue(e)), std::abs(qAlpha(a) - qAlpha(e))});
            if (worst > limit) {
                ++differing;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    const double allowed =
        tolerance == Tolerance::Exact ? 0.0 : kTextPixelShare * actual.width() * actual.height();
    if (differing <= allowed) {
        return {};
    }
    actual.save(actualPath);
    diff.save(diffPath);
    return std::to_string(differing) + " pixels differ from " + reference.toStdString() +
           "; actual: " + actualPath.toStdString() + ", difference: " + diffPath.toStdString();
}

}  // namespace vnl::surface::test
