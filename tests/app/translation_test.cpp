// Quintorel's own messages in the window's language: every message id has its Japanese text
// loaded from the compiled translation, the same as the command line's, and the error box
// shows it with the arguments in place.
#include <QCoreApplication>
#include <QTest>

#include "app/guarded.h"
#include "app/message_translation.h"
#include "platform/error.h"
#include "platform/message_catalogue.h"
#include "tests/app/support/window_test.h"

using quintorel::Language;
using quintorel::Message;
using quintorel::MessageId;

class TranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { quintorel::test::setUpTestApplication(); }

  void everyMessageHasItsJapaneseTextLoaded() {
    QVERIFY(!quintorel::messageIds().empty());
    for (const MessageId id : quintorel::messageIds()) {
      const std::string english(quintorel::messagePattern(id, Language::English));
      const std::string_view japanese = quintorel::messagePattern(id, Language::Japanese);
      QCOMPARE(QCoreApplication::translate(quintorel::kMessageContext, english.c_str()),
               QString::fromUtf8(japanese.data(), static_cast<qsizetype>(japanese.size())));
    }
  }

  void theErrorBoxShowsAMessageWithItsReasonInJapanese() {
    quintorel::test::ErrorBoxRecorder boxes;
    // An argument that looks like a placeholder stays as it is.
    quintorel::guarded([] {
      throw quintorel::Error(Message::of(MessageId::DecodeFailed, "%2.bmp",
                                         Message::of(MessageId::InvalidSize, "0", "4")));
    });
    quintorel::guarded([] { throw quintorel::Error(std::string("ﾒﾓﾘが足りません")); });
    QCOMPARE(boxes.texts,
             (QStringList{
                 QString::fromUtf8("ﾋﾞｯﾄﾏｯﾌﾟ %2.bmp を読み込めません: 大きさ 0 x 4 が不正です."),
                 QString::fromUtf8("ﾒﾓﾘが足りません.")}));
  }
};

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
