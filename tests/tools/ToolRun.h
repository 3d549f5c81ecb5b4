/*
 * Runs one command to its end, blocking the caller meanwhile, and hands back its exit status with
 * both output streams.
 */
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace kestrel::test {

// What a finished command left: its exit status (-1 when it crashed or never ended) and output.
struct ToolRun {
    int status = -1;
    QByteArray out;
    QByteArray err;

    QStringList errorLines() const { return QString::fromUtf8(err).split(u'\n', Qt::SkipEmptyParts); }
};

inline ToolRun runTool(const QString& program, const QStringList& arguments, const QString& folder = {},
                       int timeoutMs = 60000)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    ToolRun run;
    // A program that cannot be started also ends here, with status -1 and no output.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to go, so that the QProcess is not destroyed while it runs.
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // After a crash the output is still returned, but status stays -1.
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    return run;
}

} // namespace kestrel::test
