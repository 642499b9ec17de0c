// The window program's command line: help and version without a window, paths to add as a
// drop adds them, every other option refused.
#include <QTest>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/start_arguments.h"

using quintorel::StartArguments;

namespace {

// Checks readStartArguments and answerWithoutWindow on whole command lines. read puts "quintorel"
// in front as argv[0], so each test lists only the words after the program name, and passes the
// vector's own pointers for the length of the call. Each slot compares the action, the paths, or
// the printed text and exit status with fixed values. Output goes to string streams, so the tests
// can inspect both channels without a console.
StartArguments read(std::vector<const char*> args) {
  args.insert(args.begin(), "quintorel");
  return quintorel::readStartArguments(static_cast<int>(args.size()), args.data());
}

}  // namespace

class StartArgumentsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { qputenv("LC_ALL", "C.UTF-8"); }

  void helpAndVersionPrintAndExit() {
    std::ostringstream out, err;
    // A path before --help does not stop help: the answer is still status 0 with the usage text.
    QCOMPARE(quintorel::answerWithoutWindow(read({"a.bmp", "--help"}), out, err), 0);
    QVERIFY(out.str().starts_with("usage: quintorel "));
    // Clears the captured help so the next comparison sees the version line alone.
    out.str({});
    QCOMPARE(quintorel::answerWithoutWindow(read({"--version"}), out, err), 0);
    QCOMPARE(out.str(), std::string("quintorel 1.0.0\n"));
    QVERIFY(err.str().empty());
  }

  void otherOptionsAreRefusedWithStatusTwo_data() {
    QTest::addColumn<QByteArray>("option");
    QTest::newRow("unknown long") << QByteArray("--colour");
    QTest::newRow("qt style") << QByteArray("-style");
    QTest::newRow("qt platform") << QByteArray("-platform");
  }
  void otherOptionsAreRefusedWithStatusTwo() {
    QFETCH(QByteArray, option);
    std::ostringstream out, err;
    const StartArguments arguments = read({"frames", option.constData()});
    QCOMPARE(arguments.action, StartArguments::Action::Refused);
    QCOMPARE(quintorel::answerWithoutWindow(arguments, out, err), 2);
    QVERIFY(err.str().starts_with("quintorel: unknown option " + option.toStdString() + "\n"));
    QVERIFY(out.str().empty());
  }

  void pathsAreMadeAbsoluteInTheirOrder() {
    const std::filesystem::path here = std::filesystem::current_path();
    // "--" ends the options, so "-dash.bmp" and a lone "-" after it are taken as paths. Relative
    // paths are joined to the current directory, keeping a trailing slash, and "/tmp/a.bmp" stays
    // as it is.
    const StartArguments arguments = read({"frames/", "/tmp/a.bmp", "--", "-dash.bmp", "-"});
    QCOMPARE(arguments.action, StartArguments::Action::Open);
    const std::vector<std::filesystem::path> expected = {here / "frames/", "/tmp/a.bmp",
                                                         here / "-dash.bmp", here / "-"};
    QCOMPARE(arguments.paths, expected);
    // No arguments after the program name gives an empty path list.
    QVERIFY(read({}).paths.empty());
  }
};

QTEST_GUILESS_MAIN(StartArgumentsTest)
#include "start_arguments_test.moc"
