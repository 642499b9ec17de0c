// Work on a worker thread: calls made on the UI thread in their order, failures in the work's
// order, and what a refused call does to the rest.
#include <QApplication>
#include <QTest>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

#include "app/background_work.h"
#include "platform/error.h"
#include "tests/support/expect_error.h"

using quintorel::BackgroundWork;
using quintorel::Error;

namespace {

// The message of the Error that run() passed on, or "(no error)" when it returned.
std::string failureOf(BackgroundWork& work, const std::function<void()>& body) {
  return quintorel::test::errorFrom([&] { work.run(body); });
}

}  // namespace

class BackgroundWorkTest : public QObject {
  Q_OBJECT

 private slots:
  void callsAreMadeOnTheUiThreadInTheirOrder() {
    BackgroundWork work(nullptr, std::chrono::milliseconds(500));
    std::vector<int> made;
    bool allOnUiThread = true;
    std::size_t seenByTheWork = 0;
    work.run([&] {
      for (int i = 0; i < 100; ++i) {
        work.post([&, i] {
          allOnUiThread = allOnUiThread && QThread::currentThread() == qApp->thread();
          made.push_back(i);
        });
      }
      work.callOnUiThread([&] { seenByTheWork = made.size(); });
    });
    QVERIFY(allOnUiThread);
    QCOMPARE(seenByTheWork, std::size_t{100});
    for (int i = 0; i < 100; ++i) QCOMPARE(made[static_cast<std::size_t>(i)], i);
  }

  void aWaitedForCallPassesItsFailureToTheWork() {
    BackgroundWork work(nullptr, std::chrono::milliseconds(500));
    std::string caught;
    QCOMPARE(failureOf(work,
                       [&] {
                         caught = quintorel::test::errorFrom(
                             [&] { work.callOnUiThread([] { throw Error("refused"); }); });
                       }),
             std::string("(no error)"));
    QCOMPARE(caught, std::string("refused"));
  }

  // A posted call that fails comes before whatever the work did after posting it.
  void aFailedPostedCallIsTheFailureAndDropsTheCallsAfterIt() {
    BackgroundWork work(nullptr, std::chrono::milliseconds(500));
    std::vector<std::string> made;
    const std::string failure = failureOf(work, [&] {
      work.post([&] { made.push_back("first"); });
      work.post([] { throw Error("the second is refused"); });
      work.post([&] { made.push_back("third"); });
      throw Error("the work fails later");
    });
    QCOMPARE(failure, std::string("the second is refused"));
    QCOMPARE(made, std::vector<std::string>{"first"});
  }
};

QTEST_MAIN(BackgroundWorkTest)
#include "background_work_test.moc"
