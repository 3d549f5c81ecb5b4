/*
 * Builds the title and body of the About message, asking for the list of file types on each call.
 */
#include "frame/About.h"

#include "picture/Formats.h"

#include <QStringList>

QString AboutTitle() { return QStringLiteral("Kestrel 32-bit Version 1.0 (FREEWARE)"); }

QString AboutText()
{
    // Each entry becomes one line, and the empty QString leaves a blank one before the file types;
    // join adds no break after the last.
    const QStringList lines{
        QStringLiteral("Kestrel 32-bit Version 1.0"),
        QStringLiteral("Copyright (C) 2026 the Kestrel developers. Free to use and to share."),
        QStringLiteral("Contact: kestrel-viewer@users.noreply.example.org"),
        QString(),
        QStringLiteral("Supports the following file types: %1.").arg(kestrel::picture::pictureExtensionsInWords()),
        QStringLiteral("Tip 1: Double-click inside any child window to maximize it."),
        QStringLiteral("Tip 2: The File Selector (Open) dialog box allows the selection of multiple filenames "
                       "for opening in one step."),
    };
    return lines.join(QStringLiteral("\r\n"));
}
