/*
 * Checks how viewer slots are handed out, given back and reused, working on the registry's two
 * global vectors directly. SlotInUse says which slots are taken and Viewers holds the object for
 * each; both have the same length and keep it when windows close. Opening an image takes the
 * lowest free slot, and closing a window only clears the flag.
 */
#include "frame/MDIForm1.h"
#include "support/ProgramHarness.h"
#include "viewer/ViewerType.h"

#include <QTest>

using namespace testing;
using ViewerRegistry::SlotInUse;
using ViewerRegistry::Viewers;

class RegistryTest : public QObject {
    Q_OBJECT

    static void closeSlot(SlotNumber slot) { ViewerRegistry::ViewerAt(slot).window()->close(); }

private slots:
    void init() { startProgram(); }
    void cleanup() { resetProgram(); }

    void startsEmpty()
    {
        QVERIFY(Viewers.empty() && SlotInUse.empty() && ViewerRegistry::SelectedFiles.isEmpty());
    }

    // With slots 0, 1 and 2 taken, closing 1 leaves a gap. The next image fills that gap, and only
    // the one after it adds slot 3.
    void lowestFreeSlotWinsAndTheTableGrowsByOne()
    {
        QCOMPARE(openImage(solidImage(4, 4)), SlotNumber(0));
        QCOMPARE(openImage(solidImage(4, 4)), SlotNumber(1));
        QCOMPARE(openImage(solidImage(4, 4)), SlotNumber(2));
        QCOMPARE(Viewers.size(), std::size_t(3));
        closeSlot(1);
        QCOMPARE(SlotInUse, (std::vector<Flag>{FlagTrue, FlagFalse, FlagTrue}));
        QCOMPARE(openImage(solidImage(4, 4)), SlotNumber(1));
        QCOMPARE(openImage(solidImage(4, 4)), SlotNumber(3));
        QCOMPARE(Viewers.size(), SlotInUse.size());
    }

    // The object stays in its slot after its window closes and is loaded again by the next image,
    // so a pointer to it remains valid.
    void aSlotsObjectIsCreatedOnceAndOutlivesItsWindow()
    {
        openImage(solidImage(4, 4));
        ViewerType* object = Viewers[0].get();
        closeSlot(0);
        QVERIFY(Viewers[0] && !Viewers[0]->IsLoaded());
        openImage(solidImage(4, 4));
        QCOMPARE(Viewers[0].get(), object);
        QVERIFY(object->IsLoaded());
    }

    void closeAllClosesInSlotOrderAndNeverShrinks()
    {
        for (int i = 0; i < 5; ++i)
            openImage(solidImage(4, 4));
        // Slot 1 is closed in advance, so the closing run has to pass over a gap.
        closeSlot(1);
        std::vector<SlotNumber> closingOrder;
        QObject listening; // ends the connections with this test
        for (SlotNumber slot : {0, 2, 3, 4})
            connect(&ViewerRegistry::ViewerAt(slot), &kestrel::Form::unloaded, &listening,
                    [&closingOrder, slot] { closingOrder.push_back(slot); });
        // From the menu of a viewer in the middle: it closes in its turn like the others.
        ViewerRegistry::ViewerAt(3).mnuClose->trigger();
        QCOMPARE(closingOrder, (std::vector<SlotNumber>{0, 2, 3, 4}));
        QCOMPARE(SlotInUse, std::vector<Flag>(5, FlagFalse));
        QCOMPARE(Viewers.size(), std::size_t(5));
        QVERIFY(!MDIForm1::instance().ZoomIn->isEnabled());
        // All five flags are clear but the entries remain, so the search starts again at 0 and the
        // table stays at five.
        QCOMPARE(openImage(solidImage(4, 4)), SlotNumber(0));
        QCOMPARE(Viewers.size(), std::size_t(5));
    }

    void allSlotsTakenGivesNoSlot()
    {
        SlotInUse.assign(std::size_t(ViewerRegistry::kMaxSlots), FlagTrue);
        Viewers.resize(std::size_t(ViewerRegistry::kMaxSlots));
        QCOMPARE(ViewerRegistry::AllocateViewerSlot(), SlotNumber(-1));
        QCOMPARE(SlotInUse.size(), std::size_t(ViewerRegistry::kMaxSlots));
        // One gap among all the taken slots is enough: the search finds 7 instead of reporting -1.
        SlotInUse[7] = FlagFalse;
        QCOMPARE(ViewerRegistry::AllocateViewerSlot(), SlotNumber(7));
    }
};

QTEST_MAIN(RegistryTest)
#include "RegistryTest.moc"
