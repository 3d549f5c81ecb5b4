#include "platform/system/Process.h"

#include "platform/system/SessionBus.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace kestrel {

namespace {

constexpr QChar kNul(u'\0');

// findExecutable would take a path as well and look a relative one up below every PATH entry.
bool isPlainProgramName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(kNul);
}

// The operating system ends every argument at its first NUL, which would cut the text short.
bool anyContainsNul(const QStringList& arguments)
{
    return std::any_of(arguments.cbegin(), arguments.cend(),
                       [](const QString& argument) { return argument.contains(kNul); });
}

} // namespace

Status StartProgram(const QString& programName, const QStringList& arguments)
{
    if (!isPlainProgramName(programName) || anyContainsNul(arguments))
        return Error::fromNumber(ErrBadFileName);
    const QString path = QStandardPaths::findExecutable(programName);
    if (path.isEmpty())
        return Error::fromNumber(ErrFileNotFound);

    QProcess process;
    process.setProgram(path);
    process.setArguments(arguments);
    process.setProcessEnvironment(environmentForPrograms());
    if (!process.startDetached()) {
        return Error::withText(ErrCannotStartProgram, QStringLiteral("%1 cannot be started: %2")
                                                          .arg(programName, process.errorString()));
    }
    return Status::success();
}

} // namespace kestrel
