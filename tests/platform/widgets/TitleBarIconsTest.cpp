// The program's style keeps the title-bar icons it has read and is otherwise the style it stands
// for.
#include "platform/widgets/TitleBarIcons.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using namespace kestrel;

class TitleBarIconsTest : public QObject {
    Q_OBJECT

    QString styleName;

private slots:
    void initTestCase()
    {
        styleName = QApplication::style()->name();
        KeepTitleBarIcons();
        KeepTitleBarIcons();
    }

    void theStyleStandsForTheOneTheProgramHad()
    {
        auto* kept = qobject_cast<TitleBarIconStyle*>(QApplication::style());
        QVERIFY(kept);
        QCOMPARE(kept->baseStyle()->name(), styleName);
        QCOMPARE(kept->baseStyle()->parent(), kept);
    }

    // Each icon shows as the plain style's own does, at every pixel ratio, however often it is
    // asked for, although it is read only when first drawn.
    void everyTitleBarIconLooksAsTheStyleMakesIt()
    {
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(styleName));
        QList<QStyle::StandardPixmap> icons{QStyle::SP_ToolBarHorizontalExtensionButton,
                                            QStyle::SP_ToolBarVerticalExtensionButton};
        for (int icon = int(QStyle::SP_TitleBarMenuButton); icon <= int(QStyle::SP_TitleBarContextHelpButton); ++icon)
            icons.append(QStyle::StandardPixmap(icon));
        for (const QStyle::StandardPixmap icon : icons) {
            const QIcon expected = plain->standardIcon(icon);
            for (int ask = 0; ask < 2; ++ask) {
                const QIcon kept = QApplication::style()->standardIcon(icon);
                QCOMPARE(kept.isNull(), expected.isNull());
                QCOMPARE(kept.availableSizes(), expected.availableSizes());
                for (const qreal ratio : {1.0, 1.25, 2.0})
                    QCOMPARE(kept.pixmap(QSize(16, 16), ratio).toImage(), expected.pixmap(QSize(16, 16), ratio).toImage());
            }
        }
    }

    // What the sub-windows are made with is read once for all of them.
    void subWindowsShareTheirSystemMenuIcons()
    {
        QMdiSubWindow first;
        QMdiSubWindow second;
        const QList<QAction*> firstItems = first.systemMenu()->actions();
        const QList<QAction*> secondItems = second.systemMenu()->actions();
        QCOMPARE(firstItems.size(), secondItems.size());
        int withIcon = 0;
        for (qsizetype item = 0; item < firstItems.size(); ++item) {
            if (firstItems[item]->icon().isNull())
                continue;
            ++withIcon;
            QCOMPARE(secondItems[item]->icon().cacheKey(), firstItems[item]->icon().cacheKey());
        }
        QVERIFY(withIcon > 0);
    }
};

QTEST_MAIN(TitleBarIconsTest)
#include "TitleBarIconsTest.moc"
