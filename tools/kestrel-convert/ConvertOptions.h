#pragma once

#include "picture/export/PictureExport.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace kestrel::convert {

// What one run of the converter was asked to do.
struct ConvertOptions {
    picture::ExportFormat format = picture::ExportFormat::Png;
    std::optional<QSize> size;   // drawn at exactly this size
    std::optional<double> scale; // or at the natural size times this
    QString outputFolder;
    int jobs = 1;
    bool force = false;
    QStringList files;
};

// A request the converter cannot carry out as written, with what was wrong.
struct UsageError {
    QString text;
};

// Reads the command line (without the program's name); jobs default to `cores`.
std::variant<ConvertOptions, UsageError> parseConvertOptions(const QStringList& arguments, int cores);

// The usage text for --help and after a usage error.
QString convertUsage();

// The size a picture of `natural` size is written at.
QSize outputSize(QSize natural, const ConvertOptions& options);

} // namespace kestrel::convert
