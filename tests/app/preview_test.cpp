// The preview BitmapImage: natural size from the top-left corner, or stretched to fill the
// box without smoothing; an empty or undecodable picture draws nothing.
#include <QElapsedTimer>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/preview_box.h"
#include "platform/bitmap.h"
#include "platform/memory_budget.h"
#include "tests/app/support/window_test.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/temp_dir.h"

using quintorel::Bitmap;
using quintorel::PreviewBox;

namespace {

constexpr QRgb kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00;
constexpr QRgb kBackground = 1;  // in a table: whatever an empty preview shows there

}  // namespace

class PreviewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<quintorel::test::TempDir> dir_;
  QImage empty_;  // the preview with no picture

  QImage draw(const Bitmap& picture, bool stretch) {
    PreviewBox box(nullptr);
    box.resize(129, 105);
    box.setPicture(picture);
    box.setStretch(stretch);
    return box.grab().toImage();
  }

 private slots:
  void initTestCase() {
    quintorel::test::setUpTestApplication();
    dir_ = std::make_unique<quintorel::test::TempDir>();
    using quintorel::test::writeBmpWithImageMagick;
    // Four quadrants of 320 x 240, red, lime / blue, yellow.
    QVERIFY(writeBmpWithImageMagick(*dir_ / "quadrants.bmp",
                                    "\\( -size 320x240 xc:red xc:lime +append \\) "
                                    "\\( -size 320x240 xc:blue xc:yellow +append \\) -append"));
    QVERIFY(writeBmpWithImageMagick(*dir_ / "small.bmp", "-size 50x50 xc:blue"));
    QVERIFY(writeBmpWithImageMagick(*dir_ / "halves.bmp", "-size 1x1 xc:black xc:white +append"));
    PreviewBox box(nullptr);
    box.resize(129, 105);
    empty_ = box.grab().toImage();
    QCOMPARE(empty_.size(), QSize(129, 105));
  }

  void drawsAtNaturalSizeOrStretched_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");
    // 640 x 480 at natural size: only the top-left 129 x 105 pixels show, all red.
    QTest::newRow("large, natural, top left") << "quadrants.bmp" << false << QPoint(0, 0) << kRed;
    QTest::newRow("large, natural, bottom right")
        << "quadrants.bmp" << false << QPoint(128, 104) << kRed;
    // Scaled down to 129 x 105: each corner shows its quadrant.
    QTest::newRow("large, fit, top left") << "quadrants.bmp" << true << QPoint(0, 0) << kRed;
    QTest::newRow("large, fit, top right") << "quadrants.bmp" << true << QPoint(128, 0) << kLime;
    QTest::newRow("large, fit, bottom left") << "quadrants.bmp" << true << QPoint(0, 104) << kBlue;
    QTest::newRow("large, fit, bottom right")
        << "quadrants.bmp" << true << QPoint(128, 104) << kYellow;
    // 50 x 50 at natural size in the top-left corner, the rest left alone.
    QTest::newRow("small, natural, last pixel") << "small.bmp" << false << QPoint(49, 49) << kBlue;
    QTest::newRow("small, natural, right of it")
        << "small.bmp" << false << QPoint(50, 10) << kBackground;
    QTest::newRow("small, natural, below it")
        << "small.bmp" << false << QPoint(10, 50) << kBackground;
    // Stretched to the whole box.
    QTest::newRow("small, fit, bottom right") << "small.bmp" << true << QPoint(128, 104) << kBlue;
  }
  void drawsAtNaturalSizeOrStretched() {
    QFETCH(QString, file);
    QFETCH(bool, stretch);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    const QImage shot = draw(Bitmap::loadFromFile(dir_->path(), file.toStdString()), stretch);
    const QRgb expected = colour == kBackground ? empty_.pixel(at) : colour;
    QCOMPARE(shot.pixel(at) & 0xFFFFFF, expected & 0xFFFFFF);
  }

  void stretchingDoesNotSmooth() {
    // A black and a white pixel stretched to 129 pixels: smoothing would make greys.
    const QImage shot = draw(Bitmap::loadFromFile(dir_->path(), "halves.bmp"), true);
    QSet<QRgb> colours;
    for (int x = 0; x < shot.width(); ++x) colours.insert(shot.pixel(x, 52) & 0xFFFFFF);
    QCOMPARE(colours, (QSet<QRgb>{0x000000, 0xFFFFFF}));
  }

  void nothingDrawnForAnEmptyOrBrokenPicture_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("zero-length file") << QByteArray();
    // Passes the checks of adding (BM, a 40-byte header) but holds no pixels.
    const std::vector<std::uint8_t> cutShort =
        quintorel::test::makeBmp({.width = 100, .height = 100});
    QTest::newRow("cut short") << QByteArray(reinterpret_cast<const char*>(cutShort.data()),
                                             static_cast<qsizetype>(cutShort.size()));
  }
  void nothingDrawnForAnEmptyOrBrokenPicture() {
    QFETCH(QByteArray, content);
    quintorel::test::writeFile(*dir_ / "picture.bmp", content.toStdString());
    for (bool stretch : {false, true}) {
      QCOMPARE(draw(Bitmap::loadFromFile(dir_->path(), "picture.bmp"), stretch), empty_);
    }
  }

  // A picture large enough to take a good part of a second to decode: the UI thread goes on
  // answering (a timer keeps firing) while it is decoded, then it shows, and its decoded copy
  // holds its share of the picture memory budget until the preview lets it go.
  void aLargePictureIsDecodedOffTheUiThreadWithinTheBudget() {
    constexpr int kSide = 6000;
    quintorel::test::writeSolidBmp(*dir_ / "large.bmp", kSide, kSide, kLime);
    // Held by reference, as past the budget: the decoding reads the file too.
    const Bitmap picture =
        Bitmap::loadFromFile(dir_->path(), "large.bmp", quintorel::Loading::OnUse);
    constexpr std::uint64_t kBudget = std::uint64_t{1} << 30;
    const auto budget = std::make_shared<quintorel::MemoryBudget>(kBudget);
    PreviewBox box(nullptr);
    box.resize(129, 105);
    box.setBudget(budget);
    QSignalSpy ready(&box, &PreviewBox::pictureReady);

    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestGap = std::max(longestGap, clock.elapsed() - lastTick);
      lastTick = clock.elapsed();
    });
    ticker.start(5);
    clock.start();
    box.setPicture(picture);
    const qint64 setTook = clock.elapsed();
    QVERIFY(box.decoding());
    QVERIFY(ready.wait(30000));
    qInfo("decoded in %lld ms; setPicture took %lld ms, the longest gap between ticks %lld ms",
          clock.elapsed(), setTook, longestGap);
    QVERIFY(setTook < 100);
    QVERIFY(longestGap < 250);
    QCOMPARE(box.grab().toImage().pixel(2, 2) & 0xFFFFFF, kLime);
    QCOMPARE(budget->available(), kBudget - 4 * std::uint64_t{kSide} * kSide);
    box.setPicture(Bitmap());
    QCOMPARE(budget->available(), kBudget);
  }
};

QTEST_MAIN(PreviewTest)
#include "preview_test.moc"
