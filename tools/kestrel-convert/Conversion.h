#pragma once

#include "ConvertOptions.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrel::convert {

// Where `input` is written: its name without the last extension, with the format's, in the
// output folder.
QString outputPathFor(const QString& input, const ConvertOptions& options);

// For each file, the earlier file that already takes its output name, if any; two such files
// would otherwise write over each other.
std::vector<std::optional<QString>> earlierFilesWithSameOutput(const ConvertOptions& options);

// Loads `input` and writes it as the options say; nothing when it worked, else what went wrong.
std::optional<QString> convertFile(const QString& input, const ConvertOptions& options);

} // namespace kestrel::convert
