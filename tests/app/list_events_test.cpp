// The lists of the main window under real mouse and key events: Show current after every
// left release and key move, the buttons that neither select nor act, a selection the user
// can't take away, and the composition list's moves by keys and by its menu.
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <filesystem>

#include "app/tform1.h"
#include "tests/app/support/window_test.h"
#include "tests/support/bmp_fixture.h"

using quintorel::Form1;
using namespace quintorel::test;

namespace {

// The frame-count panel text expected for n entries; count(5) is the label followed by "5".
QString count(int n) { return QString::fromUtf8("フレーム数%1").arg(n); }
QString panel() { return Form1->StatusBar1->panel(0)->text(); }

// visualItemRect is in viewport coordinates, which suits the events below, since they are all sent
// to the viewport.
QPoint centreOf(QListWidget* list, int row) {
  return list->visualItemRect(list->item(row)).center();
}

// The composition list's menu while it is open.
QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// A separator is an action with empty text, which is why the expected menu contains a QString().
QStringList captions(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << action->text();
  return texts;
}

void chooseFromMenu(QMenu* menu, const char* caption) {
  for (QAction* action : menu->actions()) {
    if (action->text() == QString::fromUtf8(caption)) {
      // Clicking the action's centre, as a user would, means a disabled action is not triggered.
      // The last-entry "move down" case relies on this.
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
      return;
    }
  }
  // Records a failure carrying the caption that no action had.
  QFAIL(caption);
}

// The five entry names in the order openWithFiveColours adds them; kFiveColours holds their
// colours at the same indexes.
const QStringList kFive = {"c1.bmp", "c2.bmp", "c3.bmp", "c4.bmp", "c5.bmp"};

}  // namespace

class ListEventsTest : public QObject {
  Q_OBJECT

 private:
  quintorel::test::WindowFixture fixture_;

  // The five colour frames in both lists, nothing selected in the composition list, and the
  // panel cleared so that a refresh shows.
  void openWithFiveEntries() {
    // Both lists get the five colour files, and the composition list is expected to hold them in
    // name order.
    quintorel::test::openWithFiveColours(fixture_.dir());
    QCOMPARE(itemTexts(Form1->BitmapListBox), kFive);
    // Cleared so that a later count(n) in the panel proves a refresh happened, rather than being
    // text left over from the additions.
    Form1->StatusBar1->panel(0)->clear();
  }

  // -1 when nothing is selected, as after a removal or before any click.
  int selectedRow() const { return Form1->BitmapListBox->itemIndex(); }

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase()); }
  void init() { fixture_.init(); }
  void cleanup() { fixture_.cleanup(); }

  void releaseOnAnotherEntryShowsThatEntry() {
    openWithFiveEntries();
    QWidget* viewport = Form1->BitmapListBox->viewport();
    // Pressed on row 0 and released on row 3. The release row is what gets selected and shown, not
    // the press row.
    QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(Form1->BitmapListBox, 0));
    QTest::mouseMove(viewport, centreOf(Form1->BitmapListBox, 3));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(Form1->BitmapListBox, 3));
    QCOMPARE(selectedRow(), 3);
    QCOMPARE(previewColour(), kFiveColours[3]);
    QCOMPARE(panel(), count(5));
    // The delete button removes the entry the user sees.
    QTest::mouseClick(Form1->SpeedButton2, Qt::LeftButton);
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"c1.bmp", "c2.bmp", "c3.bmp", "c5.bmp"}));
  }

  void releaseOffTheEntriesShowsTheSelectedOne() {
    openWithFiveEntries();
    clickItem(Form1->BitmapListBox, 1);
    Form1->StatusBar1->panel(0)->clear();
    // A point the test takes to lie below the five rows. Releasing there keeps row 1 selected but
    // still refreshes the panel.
    QTest::mouseClick(Form1->BitmapListBox->viewport(), Qt::LeftButton, {}, QPoint(20, 200));
    QCOMPARE(selectedRow(), 1);
    QCOMPARE(panel(), count(5));
  }

  // A click or double-click of `button` in `list` changes neither the lists, the selection,
  // the preview nor the panel.
  void otherButtonsNeitherSelectNorAct_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("twice");
    // Two lists times two buttons times click or double-click gives eight cases. The two
    // right-button cases on the composition list are skipped, which leaves six rows.
    const std::pair<const char*, Qt::MouseButton> buttons[] = {{"right", Qt::RightButton},
                                                               {"middle", Qt::MiddleButton}};
    for (const char* list : {"BitmapListBox", "filelistbox1"}) {
      for (const auto& [name, button] : buttons) {
        for (const bool twice : {false, true}) {
          // A right-click on an entry of the composition list opens its menu (below).
          if (QString(list) == "BitmapListBox" && button == Qt::RightButton) continue;
          QTest::addRow("%s, %s %s", list, name, twice ? "double-click" : "click")
              << QString(list) << int(button) << twice;
        }
      }
    }
  }
  void otherButtonsNeitherSelectNorAct() {
    QFETCH(QString, list);
    QFETCH(int, button);
    QFETCH(bool, twice);
    openWithFiveEntries();
    clickItem(Form1->BitmapListBox, 0);
    Form1->StatusBar1->panel(0)->clear();
    auto* target = Form1->findChild<QListWidget*>(list);
    // The composition list keeps the row 0 picked by the click above, while the file list has
    // never had a selection.
    const int before = target == Form1->BitmapListBox ? 0 : -1;
    ErrorBoxRecorder boxes;
    const QPoint at = centreOf(target, 2);
    if (twice) {
      // A double-click is sent as a click followed by a double-click event, the sequence a real
      // double-click produces.
      QTest::mouseClick(target->viewport(), Qt::MouseButton(button), {}, at);
      QTest::mouseDClick(target->viewport(), Qt::MouseButton(button), {}, at);
    } else {
      QTest::mouseClick(target->viewport(), Qt::MouseButton(button), {}, at);
    }
    // Any popup is closed so it cannot swallow events in the checks or the tests that follow.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QCOMPARE(itemTexts(Form1->BitmapListBox), kFive);
    QCOMPARE(static_cast<quintorel::ListBox*>(target)->itemIndex(), before);
    QCOMPARE(previewColour(), kFiveColours[0]);
    // The panel staying empty shows that no refresh ran.
    QCOMPARE(panel(), QString());
    QVERIFY(boxes.texts.isEmpty());
  }

  void selectionCannotBeTakenAway_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Ctrl+click") << false;
    QTest::newRow("Ctrl+Space") << true;
  }
  void selectionCannotBeTakenAway() {
    QFETCH(bool, byKey);
    openWithFiveEntries();
    clickItem(Form1->BitmapListBox, 2);
    ErrorBoxRecorder boxes;
    // Done twice, so that neither a first toggle nor a second one leaves row 2 unselected.
    for (int i = 0; i < 2; ++i) {
      if (byKey) {
        QTest::keyClick(Form1->BitmapListBox, Qt::Key_Space, Qt::ControlModifier);
      } else {
        QTest::mouseClick(Form1->BitmapListBox->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          centreOf(Form1->BitmapListBox, 2));
      }
      QCOMPARE(selectedRow(), 2);
    }
    // The recorded texts are joined into the failure message, so an unexpected box shows what it
    // said.
    QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));
    QCOMPARE(previewColour(), kFiveColours[2]);
  }

  // Ctrl+Up and Ctrl+Down from the entry at `selected`: the order after the moves, the
  // selection following the entry, the preview keeping it.
  void ctrlArrowsMoveTheSelectedEntry_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("selectedAfter");
    const int up = Qt::Key_Up, down = Qt::Key_Down;
    // Row 1 moved down swaps with c3.bmp, and the selection follows to row 2.
    QTest::newRow("second down") << 1 << QList<int>{down}
                                 << QStringList{"c1.bmp", "c3.bmp", "c2.bmp", "c4.bmp", "c5.bmp"}
                                 << 2;
    // Row 3 reaches the top after three moves up. The fourth finds no place above and changes
    // nothing.
    QTest::newRow("fourth up to the top and beyond")
        << 3 << QList<int>{up, up, up, up}
        << QStringList{"c4.bmp", "c1.bmp", "c2.bmp", "c3.bmp", "c5.bmp"} << 0;
    // The last row has no place below, so the order and selection stay as they were.
    QTest::newRow("last down stays") << 4 << QList<int>{down} << kFive << 4;
    // c1.bmp goes down to row 2 and then back up to row 1.
    QTest::newRow("down twice and back up")
        << 0 << QList<int>{down, down, up}
        << QStringList{"c2.bmp", "c1.bmp", "c3.bmp", "c4.bmp", "c5.bmp"} << 1;
  }
  void ctrlArrowsMoveTheSelectedEntry() {
    QFETCH(int, selected);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, order);
    QFETCH(int, selectedAfter);
    openWithFiveEntries();
    clickItem(Form1->BitmapListBox, selected);
    Form1->StatusBar1->panel(0)->clear();
    for (int key : keys) QTest::keyClick(Form1->BitmapListBox, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(itemTexts(Form1->BitmapListBox), order);
    QCOMPARE(selectedRow(), selectedAfter);
    QCOMPARE(panel(), count(5));
    // Moves change positions only, so the preview still shows the colour of the entry first
    // selected.
    QCOMPARE(previewColour(), kFiveColours[selected]);
    // Each picture went with its name.
    for (int row = 0; row < 5; ++row) {
      clickItem(Form1->BitmapListBox, row);
      // The digit after the "c" names the original colour; for example, "c4.bmp" gives 4 and so
      // index 3.
      QCOMPARE(previewColour(), kFiveColours[order[row].mid(1, 1).toInt() - 1]);
    }
  }

  void ctrlArrowsWithoutASelectionOnlyRefresh() {
    openWithFiveEntries();
    // Focus is given explicitly because no click has put it on the list.
    Form1->BitmapListBox->setFocus();
    QTest::keyClick(Form1->BitmapListBox, Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(itemTexts(Form1->BitmapListBox), kFive);
    // With no selection, Ctrl+Down moves nothing; it only refreshes the panel.
    QCOMPARE(selectedRow(), -1);
    QCOMPARE(panel(), count(5));
  }

  void rightClickSelectsShowsAndOpensTheMenu() {
    openWithFiveEntries();
    clickItem(Form1->BitmapListBox, 0);
    Form1->StatusBar1->panel(0)->clear();
    // A double-click of the right button is a right-click like any other: it removes nothing.
    QTest::mouseClick(Form1->BitmapListBox->viewport(), Qt::RightButton, {},
                      centreOf(Form1->BitmapListBox, 3));
    // The right button's double-click is sent after a click, so the menu check below also covers
    // it.
    QTest::mouseDClick(Form1->BitmapListBox->viewport(), Qt::RightButton, {},
                       centreOf(Form1->BitmapListBox, 3));
    QCOMPARE(itemTexts(Form1->BitmapListBox), kFive);
    // Right-clicking an entry selects it, shows it and refreshes the panel before the menu opens.
    QCOMPARE(selectedRow(), 3);
    QCOMPARE(previewColour(), kFiveColours[3]);
    QCOMPARE(panel(), count(5));
    QMenu* menu = openMenu();
    QVERIFY(menu);
    const QStringList items = {QString::fromUtf8("上へ移動"),
                               QString::fromUtf8("下へ移動"),
                               QString::fromUtf8("削除"),
                               QString(),  // the separator
                               QString::fromUtf8("番号順に並べ替え"),
                               QString::fromUtf8("すべて削除")};
    QCOMPARE(captions(menu), items);

    Form1->StatusBar1->panel(0)->clear();
    // "Move up" from row 3 swaps c4.bmp with c3.bmp, and the selection follows to row 2.
    chooseFromMenu(menu, "上へ移動");
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"c1.bmp", "c2.bmp", "c4.bmp", "c3.bmp", "c5.bmp"}));
    QCOMPARE(selectedRow(), 2);
    QCOMPARE(panel(), count(5));

    QTest::mouseClick(Form1->BitmapListBox->viewport(), Qt::RightButton, {},
                      centreOf(Form1->BitmapListBox, 4));
    chooseFromMenu(openMenu(), "下へ移動");  // the last entry has no place below
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"c1.bmp", "c2.bmp", "c4.bmp", "c3.bmp", "c5.bmp"}));

    QTest::mouseClick(Form1->BitmapListBox->viewport(), Qt::RightButton, {},
                      centreOf(Form1->BitmapListBox, 0));
    // Removing row 0 (c1.bmp) leaves nothing selected and drops the count to four.
    chooseFromMenu(openMenu(), "削除");
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"c2.bmp", "c4.bmp", "c3.bmp", "c5.bmp"}));
    QCOMPARE(selectedRow(), -1);
    QCOMPARE(panel(), count(4));
    QCOMPARE(previewColour(), kFiveColours[0]);  // the removed entry's picture stays
  }

  void menuOffersOnlyTheMovesThatCanBeMade_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("down");
    // The first row cannot move up and the last cannot move down; deletion is offered on every
    // row.
    QTest::newRow("first") << 0 << false << true;
    QTest::newRow("middle") << 2 << true << true;
    QTest::newRow("last") << 4 << true << false;
  }
  void menuOffersOnlyTheMovesThatCanBeMade() {
    QFETCH(int, row);
    QFETCH(bool, up);
    QFETCH(bool, down);
    openWithFiveEntries();
    QTest::mouseClick(Form1->BitmapListBox->viewport(), Qt::RightButton, {},
                      centreOf(Form1->BitmapListBox, row));
    // The enabled state is read while the menu is open, because the items are set for the row that
    // was clicked.
    QVERIFY(openMenu());
    QCOMPARE(Form1->MoveUpItem->isEnabled(), up);
    QCOMPARE(Form1->MoveDownItem->isEnabled(), down);
    QVERIFY(Form1->DeleteItem->isEnabled());
  }

  // Frames numbered without leading zeros arrive in name order; the menu puts them in number
  // order, the selection following its entry, and then empties the list.
  void menuSortsByNumberAndClearsAll() {
    // The numbers have no leading zeros, so name order and number order differ.
    for (const char* name : {"pan1.bmp", "pan2.bmp", "pan10.bmp", "pan100.bmp"}) {
      writeSolidBmp(fixture_.dir() / name, 2, 2, 0x808080);
    }
    openWindows(fixture_.dir());
    QTest::mouseClick(Form1->SpeedButton1, Qt::LeftButton);
    // Compared character by character, "pan1" < "pan10" < "pan100" < "pan2".
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"pan1.bmp", "pan10.bmp", "pan100.bmp", "pan2.bmp"}));
    Form1->StatusBar1->panel(0)->clear();
    // The right-click selects row 3 (pan2.bmp), which the sort moves to row 1.
    QTest::mouseClick(Form1->BitmapListBox->viewport(), Qt::RightButton, {},
                      centreOf(Form1->BitmapListBox, 3));
    chooseFromMenu(openMenu(), "番号順に並べ替え");
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"pan1.bmp", "pan2.bmp", "pan10.bmp", "pan100.bmp"}));
    QCOMPARE(selectedRow(), 1);
    QCOMPARE(panel(), count(4));

    // The colour is captured so the check after "delete all" can show that the preview did not
    // change.
    const QRgb shown = previewColour();
    QTest::mouseClick(Form1->BitmapListBox->viewport(), Qt::RightButton, {},
                      centreOf(Form1->BitmapListBox, 0));
    // Chosen from the menu of row 0; the whole list is emptied whichever row was clicked.
    chooseFromMenu(openMenu(), "すべて削除");
    QCOMPARE(Form1->BitmapListBox->count(), 0);
    QCOMPARE(panel(), count(0));
    QCOMPARE(previewColour(), shown);  // as Remove selected leaves the preview
    // Every entry's share is back; only the preview's decoded 2 x 2 copy still counts.
    QCOMPARE(Form1->pictureBudget().capacity() - Form1->pictureBudget().available(),
             std::uint64_t{2 * 2 * 4});
  }

  void deleteKeyRemovesTheSelectedEntry() {
    openWithFiveEntries();
    clickItem(Form1->BitmapListBox, 1);
    Form1->StatusBar1->panel(0)->clear();
    // Removes the selected c2.bmp and leaves nothing selected.
    QTest::keyClick(Form1->BitmapListBox, Qt::Key_Delete);
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"c1.bmp", "c3.bmp", "c4.bmp", "c5.bmp"}));
    QCOMPARE(selectedRow(), -1);
    QCOMPARE(panel(), count(4));
    // The preview keeps the removed entry's picture, as the menu's delete does.
    QCOMPARE(previewColour(), kFiveColours[1]);
    // Nothing selected: Delete removes nothing, and refreshes the count as the button does.
    QTest::keyClick(Form1->BitmapListBox, Qt::Key_Delete);
    // The count is unchanged because there was no selection to remove.
    QCOMPARE(Form1->BitmapListBox->count(), 4);
  }

  void rightClickOffTheEntriesDoesNothing() {
    openWithFiveEntries();
    clickItem(Form1->BitmapListBox, 1);
    Form1->StatusBar1->panel(0)->clear();
    // Below the last row there is no entry to act on, so no menu opens.
    QTest::mouseClick(Form1->BitmapListBox->viewport(), Qt::RightButton, {}, QPoint(20, 200));
    QVERIFY(!openMenu());
    QCOMPARE(selectedRow(), 1);
    // The panel staying empty shows that no refresh ran, unlike a left release at the same point.
    QCOMPARE(panel(), QString());
  }
};

QTEST_MAIN(ListEventsTest)
#include "list_events_test.moc"
