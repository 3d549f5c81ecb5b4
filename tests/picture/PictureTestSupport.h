#pragma once

#include "base/Error.h"
#include "picture/Limits.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <optional>

namespace kestrel::picture::test {

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList inFolder(const QString& folder, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths << folder + name;
    return paths;
}

// A refusal the viewer reports as a picture problem, not as a failure of its own.
inline bool isPictureError(const Error& error)
{
    return error.number >= ErrInvalidPicture && error.number <= ErrCorruptPicture;
}

inline bool isPaintReady(QImage::Format format)
{
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

// The tiny pixel limit every corpus file is also decoded under: it either fits or is refused
// as too large, never by running out of memory, so no decoder allocates first and checks later.
constexpr qint64 kTinyPixelLimit = 64;
constexpr DecodeLimits kTinyLimits{.pixels = kTinyPixelLimit, .metafileBitmapPixels = kTinyPixelLimit};

inline bool withinTinyLimit(QSize size)
{
    return qint64(size.width()) * size.height() <= kTinyPixelLimit;
}

inline bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Compares two pictures as they would paint: premultiplied, so the colour of a fully
// transparent pixel does not count. Gives a description of the first difference beyond
// `tolerance` in any channel, or nothing.
inline std::optional<QString> firstDifference(const QImage& actual, const QImage& expected, int tolerance = 0)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowE = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (!near(rowA[x], rowE[x], tolerance))
                return QStringLiteral("pixel (%1,%2) is %3, expected %4")
                    .arg(x).arg(y).arg(rowA[x], 8, 16, QLatin1Char('0')).arg(rowE[x], 8, 16, QLatin1Char('0'));
        }
    }
    return std::nullopt;
}

// True when `actual` equals one of `references`; otherwise `why` says how it differs from the first.
inline bool matchesOneOf(const QImage& actual, const QStringList& references, QString& why, int tolerance = 0)
{
    for (const QString& path : references) {
        const QImage reference(path);
        if (reference.isNull()) {
            why = QStringLiteral("cannot read reference %1").arg(path);
            return false;
        }
        const std::optional<QString> difference = firstDifference(actual, reference, tolerance);
        if (!difference)
            return true;
        if (why.isEmpty())
            why = QStringLiteral("%1: %2").arg(path, *difference);
    }
    return false;
}

} // namespace kestrel::picture::test
