/*
 * Turns one input file into one output file, handing back failures as text and an empty optional
 * for success. Output names depend on the input's name and the options alone, so clashes between
 * inputs can be found before anything is converted.
 */
#include "Conversion.h"

#include "base/NativeName.h"
#include "picture/Loader.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace kestrel::convert {

namespace {

// Metafile sizes are their inches at the resolution pages are laid out in.
constexpr double kMetafileDpi = 96;

QString described(const Error& error)
{
    return QStringLiteral("%1 (error %2)").arg(error.text).arg(error.number);
}

} // namespace

QString outputPathFor(const QString& input, const ConvertOptions& options)
{
    const QString stem = QFileInfo(input).completeBaseName();
    return QDir(options.outputFolder).filePath(stem + u'.' + picture::exportExtension(options.format));
}

std::vector<std::optional<QString>> earlierFilesWithSameOutput(const ConvertOptions& options)
{
    std::vector<std::optional<QString>> earlier;
    std::map<QString, QString> taken;
    for (const QString& input : options.files) {
        const QString output = QFileInfo(outputPathFor(input, options)).absoluteFilePath();
        const auto [place, added] = taken.emplace(output, input);
        // emplace leaves an existing entry alone, so a/x.bmp, b/x.bmp and c/x.bmp give nothing,
        // a/x.bmp and a/x.bmp: the first file keeps the name.
        earlier.push_back(added ? std::nullopt : std::optional<QString>(place->second));
    }
    return earlier;
}

std::optional<QString> convertFile(const QString& input, const ConvertOptions& options)
{
    const QString output = outputPathFor(input, options);
    // Checked before loading, so a file that is to be kept costs no decoding.
    if (!options.force && QFileInfo::exists(output))
        return QStringLiteral("%1 exists already (--force replaces it)").arg(readableName(output));
    const Result<picture::Picture> picture = picture::loadPicture(input, picture::DecodeLimits{}, kMetafileDpi);
    if (!picture)
        return described(picture.error());
    // The natural size is known only once the picture is loaded, so --scale is applied here and
    // not while parsing.
    const QSize size = outputSize(picture->naturalSize(), options);
    if (const Status saved = picture::savePicture(picture.value(), size, options.format, output); !saved)
        return described(saved.error());
    return std::nullopt;
}

} // namespace kestrel::convert
