// The real save dialog keeps nothing between runs: with HOME in a fresh folder it writes
// nothing there, and the settings another Qt program left there are not read.
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "app/save_dialog.h"
#include "tests/app/support/window_test.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// HOME of the whole run, made before the application so that Qt finds nothing of the user's.
const quintorel::test::TempDir* home = nullptr;

QString qPath(const fs::path& path) { return QString::fromStdString(path.string()); }

// Every path under `directory`, for a failure message.
QString contents(const fs::path& directory) {
  QStringList paths;
  for (const auto& entry : fs::recursive_directory_iterator(directory)) {
    paths << qPath(entry.path());
  }
  return paths.join(u'\n');
}

struct DialogSeen {
  QString directory;
  QFileDialog::ViewMode viewMode = QFileDialog::List;
};

// Runs the real dialog starting in `directory`, notes what it shows and cancels it.
DialogSeen runAndCancel(const fs::path& directory) {
  DialogSeen seen;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen.directory = dialog->directory().absolutePath();
    seen.viewMode = dialog->viewMode();
    dialog->reject();
  });
  if (quintorel::SaveDialog::runFileDialog(nullptr, QString(), qPath(directory))) {
    qWarning("the cancelled dialog returned a name");
  }
  return seen;
}

}  // namespace

class SaveDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { quintorel::test::setUpTestApplication(); }

  void cancelledDialogWritesNothingUnderHome() {
    quintorel::test::TempDir folder;
    QCOMPARE(runAndCancel(folder.path()).directory, qPath(folder.path()));
    QVERIFY2(fs::is_empty(home->path()), qPrintable(contents(home->path())));
  }

  void settingsAnotherProgramLeftAreNotRead() {
    const fs::path conf = home->path() / ".config" / "QtProject.conf";
    fs::create_directories(conf.parent_path());
    quintorel::test::TempDir elsewhere, folder;
    const std::string left =
        "[FileDialog]\nlastVisited=file://" + elsewhere.path().string() + "\nviewMode=List\n";
    quintorel::test::writeFile(conf, left);
    const DialogSeen seen = runAndCancel(folder.path());
    QCOMPARE(seen.directory, qPath(folder.path()));
    QCOMPARE(seen.viewMode, QFileDialog::Detail);  // Qt's own start, not the one left
    const std::vector<std::uint8_t> after = quintorel::test::readFile(conf);
    QCOMPARE(std::string(after.begin(), after.end()), left);
    fs::remove_all(home->path() / ".config");
  }
};

int main(int argc, char** argv) {
  const quintorel::test::TempDir fakeHome;
  home = &fakeHome;
  qputenv("HOME", QByteArray::fromStdString(fakeHome.path().string()));
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
    qunsetenv(variable);
  }
  QApplication application(argc, argv);
  SaveDialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "save_dialog_test.moc"
