// What a window needs before it first shows is read and made ahead: its icon by our own decoder,
// its native window, pointer and surface before it shows.
#include "platform/design/ToolkitWarmUp.h"
#include "platform/design/WindowIcon.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QTemporaryFile>
#include <QTest>
#include <QWidget>

using namespace kestrel;

namespace {

class PaintedGreen : public QWidget {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::green);
        painted = true;
    }
};

} // namespace

class FirstShowTest : public QObject {
    Q_OBJECT

private slots:
    // The program's own icons look as Qt's reader shows them.
    void windowIconsLookAsQtReadsThem_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"kestrel.ico", "viewer.ico", "selector.ico"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void windowIconsLookAsQtReadsThem()
    {
        QFETCH(QString, name);
        const QString path = QStringLiteral(KESTREL_RESOURCES_DIR "/") + name;
        const QImage expected = QImageReader(path).read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QVERIFY(!expected.isNull());
        const QIcon icon = windowIconFromFile(path);
        QCOMPARE(icon.availableSizes(), QList<QSize>{expected.size()});
        QCOMPARE(icon.pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }

    void aFileThatIsNoIconGivesNoIcon()
    {
        QTemporaryFile text;
        QVERIFY(text.open());
        text.write("not an icon");
        text.close();
        QVERIFY(windowIconFromFile(text.fileName()).isNull());
        QVERIFY(windowIconFromFile(QStringLiteral("/no/such/file.ico")).isNull());
    }

    // The window is made at once; the hourglass read on the way leaves no pointer behind, and a
    // window that has a pointer of its own keeps it.
    void aPreparedWindowKeepsItsPointer()
    {
        QWidget plain;
        plain.resize(120, 80);
        { const FirstShowPreparation preparation(plain); }
        QVERIFY(plain.testAttribute(Qt::WA_WState_Created));
        QCOMPARE(plain.cursor().shape(), Qt::ArrowCursor);

        QWidget pointing;
        pointing.setCursor(Qt::CrossCursor);
        { const FirstShowPreparation preparation(pointing); }
        QCOMPARE(pointing.cursor().shape(), Qt::CrossCursor);
    }

    // The surface filled ahead with the window's colour does not stand in for the first paint.
    void aPreparedWindowShowsItsPaint()
    {
        PaintedGreen window;
        window.resize(120, 80);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::magenta);
        window.setPalette(palette);
        { const FirstShowPreparation preparation(window); }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.painted);
        const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::green));
    }
};

QTEST_MAIN(FirstShowTest)
#include "FirstShowTest.moc"
