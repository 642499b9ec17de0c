// The main window on a screen too small for its described position: at scale 2 a 1280 x 1024
// screen is 640 x 512, and the window at (202, 232) would reach past its right and bottom.
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "app/tform1.h"
#include "app/window_placement.h"
#include "tests/app/support/window_test.h"

using quintorel::Form1;
using quintorel::placedWithin;

class WindowPlacementTest : public QObject {
  Q_OBJECT

 private:
  quintorel::test::WindowFixture fixture_;

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase()); }
  void init() { fixture_.init(); }
  void cleanup() { fixture_.cleanup(); }

  void movedJustEnoughToLieOnTheScreen() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(available, QRect(0, 0, 640, 512));
    quintorel::test::openWindows(fixture_.dir());
    // Just enough: the frame ends at the area's right and bottom edges.
    const QRect frame = Form1->frameGeometry();
    QVERIFY(available.contains(frame));
    QCOMPARE(frame.right(), available.right());
    QCOMPARE(frame.bottom(), available.bottom());
    QCOMPARE(Form1->size(), QSize(505, 350));
  }

  void placedWithin_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("placed");
    const QPoint wanted(202, 232);
    QTest::newRow("fits") << QRect(wanted, QSize(400, 250)) << wanted;
    QTest::newRow("past the right and bottom")
        << QRect(wanted, QSize(505, 350)) << QPoint(135, 162);
    // A frame 5 pixels wide with a title bar of 20 around the client area: the frame fits.
    QTest::newRow("frame around the client area")
        << QRect(202 - 5, 232 - 20, 505 + 10, 350 + 25) << QPoint(130, 157);
    QTest::newRow("larger than the screen: top left wins")
        << QRect(wanted, QSize(900, 600)) << QPoint(0, 0);
  }
  void placedWithin() {
    QFETCH(QRect, frame);
    QFETCH(QPoint, placed);
    QCOMPARE(quintorel::placedWithin(QPoint(202, 232), frame, QRect(0, 0, 640, 512)), placed);
  }
};

int main(int argc, char** argv) {
  // A virtual screen of 1280 x 1024 pixels, at scale 2.
  QTemporaryDir dir;
  const QString config = dir.filePath(QStringLiteral("screens.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280, "height": 1024,
                              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  WindowPlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_placement_test.moc"
