// The real message box, shown and read back: a short text under a long title still leaves the
// title whole, a line longer than the screen is wrapped with every word kept, and no box passes
// the screen's width.
#include "platform/design/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

class MessageBoxTest : public QObject {
    Q_OBJECT

    // The width of the box shown for the message, once it is up.
    static int shownWidth(const QString& text, const QString& title)
    {
        int width = 0;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                width = box->width();
                box->close();
            }
        });
        kestrel::MsgBox(text, kestrel::MessageWarning, title);
        return width;
    }

    // The text of the box shown for the message, once it is up.
    static QString shownText(const QString& text)
    {
        QString shown;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                    shown = label->text();
                box->close();
            }
        });
        kestrel::MsgBox(text, kestrel::MessageWarning);
        return shown;
    }

    static int boldWidth(const QString& text)
    {
        QFont font = QApplication::font();
        font.setBold(true);
        return QFontMetrics(font).horizontalAdvance(text);
    }

private slots:
    void theTitleShowsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("a short text") << "File not found." << "File Error";
        QTest::newRow("a long title") << "x" << "A title a good deal longer than the text it stands over";
    }

    void theTitleShowsWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QVERIFY(shownWidth(text, title) >= boldWidth(title) + 4 * 24);
    }

    void aLongLineWrapsAtItsSeparatorsKeepingEveryWord_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("a deep path") << QStringLiteral("pictures/").repeated(60);
        QTest::newRow("one name longer than the screen") << QString(400, u'x') + u'/';
    }

    void aLongLineWrapsAtItsSeparatorsKeepingEveryWord()
    {
        QFETCH(QString, folder);
        const QString text = "Error 483 loading /" + folder + "cat.bmp: RLE8 delta moves past the end of the bitmap";
        const QString shown = shownText(text);
        const QStringList lines = shown.split(u'\n');
        QVERIFY(lines.size() > 1);
        const int screenWidth = QApplication::primaryScreen()->availableGeometry().width();
        const QFontMetrics metrics(QApplication::font("QMessageBoxLabel"));
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) < screenWidth, qPrintable(line));
        QString joined = shown;
        QCOMPARE(joined.remove(u'\n').remove(u' '), QString(text).remove(u' '));
        QVERIFY(shown.endsWith(QStringLiteral("the end of the bitmap")));
    }

    void noBoxPassesTheScreen()
    {
        const QString title = QString(400, u'W');
        QVERIFY(shownWidth(QStringLiteral("x"), title) <= QApplication::primaryScreen()->availableGeometry().width());
    }
};

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
