// The main window with PNG and JPEG pictures: Add all on a folder of PNG frames, a text file
// among them, and the preview of a PNG entry and of a JPEG entry turned by its EXIF orientation.
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/tform1.h"
#include "tests/app/support/window_test.h"
#include "tests/support/exif_fixture.h"
#include "tests/support/outside_tool.h"
#include "tests/support/temp_dir.h"

using quintorel::Form1;
using namespace quintorel::test;

namespace {

// ImageMagick writes `name` in `directory` from the picture `source` (a shell word list).
bool convert(const std::filesystem::path& directory, const std::string& source,
             const std::string& name) {
  return runTool("/usr/bin/convert " + source + " " + shellQuote((directory / name).string()))
             .status == 0;
}

// Whether every channel of `colour` is within `tolerance` of `expected`'s: JPEG is lossy.
bool near(QRgb colour, QRgb expected, int tolerance = 24) {
  return std::abs(qRed(colour) - qRed(expected)) <= tolerance &&
         std::abs(qGreen(colour) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(colour) - qBlue(expected)) <= tolerance;
}

QRgb previewPixel(int x, int y) { return Form1->BitmapImage->grab().toImage().pixel(x, y); }

}  // namespace

class PngJpegWindowTest : public QObject {
  Q_OBJECT

 private:
  WindowFixture fixture_;

  void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

 private slots:
  void initTestCase() { QVERIFY(fixture_.initTestCase({"convert"})); }
  void init() { fixture_.init(); }
  void cleanup() { fixture_.cleanup(); }

  void addAllTakesAFolderOfPngFramesAndShowsThem() {
    const char* const colours[] = {"red", "lime", "blue"};
    for (int i = 0; i < 3; ++i) {
      QVERIFY(convert(fixture_.dir(), std::string("-size 8x8 xc:") + colours[i],
                      "frame" + std::to_string(i + 1) + ".png"));
    }
    openWindows(fixture_.dir());
    ErrorBoxRecorder boxes;
    click(Form1->SpeedButton1);
    runUntilIdle();
    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(itemTexts(Form1->BitmapListBox),
             (QStringList{"frame1.png", "frame2.png", "frame3.png"}));
    clickItem(Form1->BitmapListBox, 1);
    QTRY_COMPARE(previewColour(), QRgb(0x00FF00));
    clickItem(Form1->BitmapListBox, 2);
    QTRY_COMPARE(previewColour(), QRgb(0x0000FF));
  }

  void addAllStopsAtATextFileBetweenTwoPngFrames() {
    QVERIFY(convert(fixture_.dir(), "-size 8x8 xc:red", "a.png"));
    writeFile(fixture_.dir() / "b.txt", std::string("a.png, then c.png\n"));
    QVERIFY(convert(fixture_.dir(), "-size 8x8 xc:lime", "c.png"));
    openWindows(fixture_.dir());
    ErrorBoxRecorder boxes;
    click(Form1->SpeedButton1);
    runUntilIdle();
    QCOMPARE(boxes.texts, QStringList{QString::fromUtf8("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です.")});
    QCOMPARE(itemTexts(Form1->BitmapListBox), QStringList{"a.png"});
  }

  // Stored 40 x 20, red on the left and blue on the right, with orientation 6: shown turned a
  // quarter clockwise, 20 x 40, red above blue, as the clip shows it.
  void previewShowsAJpegTurnedAsItsExifSays() {
    const std::filesystem::path stored = fixture_.dir() / "stored.jpg";
    QVERIFY(convert(fixture_.dir(),
                    "-size 20x20 xc:red xc:blue +append -sampling-factor 4:4:4 -quality 95",
                    "stored.jpg"));
    writeFile(fixture_.dir() / "turned.jpg", withExifOrientation(readFile(stored), 6));
    std::filesystem::remove(stored);
    openWindows(fixture_.dir());
    click(Form1->SpeedButton1);
    runUntilIdle();
    QCOMPARE(itemTexts(Form1->BitmapListBox), QStringList{"turned.jpg"});
    clickItem(Form1->BitmapListBox, 0);
    QTRY_VERIFY(near(previewPixel(2, 2), 0xFF0000));
    QVERIFY(near(previewPixel(17, 15), 0xFF0000));
    QVERIFY(near(previewPixel(2, 37), 0x0000FF));
    QVERIFY(near(previewPixel(17, 25), 0x0000FF));
    // Right of the turned picture: the box's ground, which a picture 40 wide would cover.
    QCOMPARE(previewPixel(30, 2), Form1->BitmapImage->grab().toImage().pixel(100, 80));
  }
};

QTEST_MAIN(PngJpegWindowTest)
#include "png_jpeg_window_test.moc"
