#include "picture/Formats.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace kestrel::picture;

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// What the desktop is told of the formats lives outside the program: it must list what the
// table does, so that a new row cannot be forgotten there.
class FormatsTest : public QObject {
    Q_OBJECT
private slots:
    void theDesktopEntryOpensEveryFormat()
    {
        const QString entry = readText(QStringLiteral(KESTREL_DESKTOP_DIR "/org.example.kestrel.desktop"));
        const QRegularExpressionMatch line = QRegularExpression(QStringLiteral("^MimeType=(.*)$"),
                                                                QRegularExpression::MultilineOption).match(entry);
        QVERIFY(line.hasMatch());
        QCOMPARE(line.captured(1).split(u';', Qt::SkipEmptyParts), pictureMimeTypes());
    }

    void theMetainfoProvidesEveryFormat()
    {
        const QString metainfo = readText(QStringLiteral(KESTREL_DESKTOP_DIR "/org.example.kestrel.metainfo.xml"));
        QStringList provided;
        for (const QRegularExpressionMatch& type :
             QRegularExpression(QStringLiteral("<mediatype>([^<]*)</mediatype>")).globalMatch(metainfo))
            provided << type.captured(1);
        QCOMPARE(provided, pictureMimeTypes());
    }
};

QTEST_MAIN(FormatsTest)
#include "FormatsTest.moc"
