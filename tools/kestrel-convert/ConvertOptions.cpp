/*
 * Turns the command line into a ConvertOptions or a UsageError, and works out the output size from
 * the result. parseConvertOptions lets Qt split the arguments, then readValues checks them one by
 * one and stops at the first that is wrong. The small parsers return an empty optional for text
 * they refuse, and the caller words the message.
 */
#include "ConvertOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace kestrel::convert {

namespace {

// Generous for any page, and far below what would overflow a size.
constexpr int kMaxSide = 1 << 20;
constexpr int kMaxJobs = 1024;

std::optional<QSize> parsedSize(const QString& text)
{
    // At most seven digits keeps toInt from overflowing, and the leading 1-9 rules out zero.
    // 9999999 still matches, so the limit is checked afterwards.
    static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]{0,6})x([1-9][0-9]{0,6})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QSize size(match.captured(1).toInt(), match.captured(2).toInt());
    if (size.width() > kMaxSide || size.height() > kMaxSide)
        return std::nullopt;
    return size;
}

std::optional<double> parsedScale(const QString& text)
{
    bool ok = false;
    const double scale = text.toDouble(&ok);
    if (!ok || !std::isfinite(scale) || scale <= 0 || scale > kMaxSide)
        return std::nullopt;
    return scale;
}

std::optional<int> parsedJobs(const QString& text)
{
    bool ok = false;
    const int jobs = text.toInt(&ok);
    if (!ok || jobs < 1 || jobs > kMaxJobs)
        return std::nullopt;
    return jobs;
}

// Keeps the option objects beside the parser they are added to, because readValues asks for values
// by these same objects.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption to{QStringLiteral("to"), QString(), QStringLiteral("format")};
    QCommandLineOption size{QStringLiteral("size"), QString(), QStringLiteral("WxH")};
    QCommandLineOption scale{QStringLiteral("scale"), QString(), QStringLiteral("F")};
    QCommandLineOption output{QStringLiteral("o"), QString(), QStringLiteral("DIR")};
    QCommandLineOption jobs{QStringLiteral("jobs"), QString(), QStringLiteral("N")};
    QCommandLineOption force{QStringLiteral("force")};

    Parser()
    {
        // Lets a single dash introduce a whole word: -size 640x480 means --size 640x480 rather
        // than a run of one-letter options.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({to, size, scale, output, jobs, force});
    }
};

// Fills `options` as it goes, so after an error it is partly filled and must be dropped, as
// parseConvertOptions does.
std::optional<UsageError> readValues(const Parser& p, ConvertOptions& options, int cores)
{
    if (p.parser.isSet(p.to)) {
        const std::optional<picture::ExportFormat> format = picture::exportFormatNamed(p.parser.value(p.to));
        if (!format)
            return UsageError{QStringLiteral("--to takes png, svg or pdf, not '%1'").arg(p.parser.value(p.to))};
        options.format = *format;
    }
    if (p.parser.isSet(p.size) && p.parser.isSet(p.scale))
        return UsageError{QStringLiteral("--size and --scale cannot be given together")};
    // Assigns and tests in one go. Without --size the assignment is not reached, and the empty
    // optional tells outputSize that no size was asked for.
    if (p.parser.isSet(p.size) && !(options.size = parsedSize(p.parser.value(p.size))))
        return UsageError{QStringLiteral("--size takes WIDTHxHEIGHT, such as 640x480, not '%1'").arg(p.parser.value(p.size))};
    if (p.parser.isSet(p.scale) && !(options.scale = parsedScale(p.parser.value(p.scale))))
        return UsageError{QStringLiteral("--scale takes a number above 0, such as 2 or 0.5, not '%1'").arg(p.parser.value(p.scale))};
    // Empty only when --jobs was given and refused. The core count is raised to at least 1, as
    // startToolkit divides by the number of jobs.
    const std::optional<int> jobs = p.parser.isSet(p.jobs) ? parsedJobs(p.parser.value(p.jobs)) : std::max(cores, 1);
    if (!jobs)
        return UsageError{QStringLiteral("--jobs takes a number from 1 to %1, not '%2'").arg(kMaxJobs).arg(p.parser.value(p.jobs))};
    options.jobs = *jobs;
    options.force = p.parser.isSet(p.force);
    options.outputFolder = p.parser.isSet(p.output) ? p.parser.value(p.output) : QStringLiteral(".");
    // The folder must exist already; it is not created.
    if (!QFileInfo(options.outputFolder).isDir())
        return UsageError{QStringLiteral("there is no folder '%1' to write into").arg(options.outputFolder)};
    return std::nullopt;
}

} // namespace

std::variant<ConvertOptions, UsageError> parseConvertOptions(const QStringList& arguments, int cores)
{
    Parser p;
    // parse() reports errors through its result, where process() would end the program; it expects
    // the program's name as the first argument.
    if (!p.parser.parse(QStringList{QStringLiteral("kestrel-convert")} + arguments))
        return UsageError{p.parser.errorText()};
    ConvertOptions options;
    if (std::optional<UsageError> error = readValues(p, options, cores))
        return *error;
    options.files = p.parser.positionalArguments();
    if (options.files.isEmpty())
        return UsageError{QStringLiteral("no file to convert")};
    return options;
}

QString convertUsage()
{
    return QStringLiteral(
        "usage: kestrel-convert [--to png|svg|pdf] [--size WxH | --scale F] [-o DIR] [--jobs N] [--force] FILE...\n"
        "Writes each FILE as DIR/NAME.png (or .svg, .pdf): PNG for every picture; SVG and PDF keep a\n"
        "metafile's vectors and text and hold a bitmap as an image. An existing file is kept unless\n"
        "--force is given. Files are converted N at a time (default: one per core).\n");
}

QSize outputSize(QSize natural, const ConvertOptions& options)
{
    if (options.size)
        return *options.size;
    if (options.scale) {
        // The limits are applied while the value is still a double, since converting one too large
        // for an int is undefined. 3 pixels at 0.1 round to 0 and become 1.
        const auto scaled = [&](int side) { return int(std::clamp(std::round(side * *options.scale), 1.0, double(kMaxSide))); };
        return QSize(scaled(natural.width()), scaled(natural.height()));
    }
    return natural;
}

} // namespace kestrel::convert
