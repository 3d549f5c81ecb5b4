// The real message box, shown and read back: a short text under a long title still leaves the
// title whole, and no box passes the screen's width.
#include "platform/design/MessageBox.h"

#include <QApplication>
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

    void noBoxPassesTheScreen()
    {
        const QString title = QString(400, u'W');
        QVERIFY(shownWidth(QStringLiteral("x"), title) <= QApplication::primaryScreen()->availableGeometry().width());
    }
};

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
