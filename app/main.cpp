// The program's entry: the application, the main window Form1 and the about box AboutBox.
#include <QTimer>
#include <iostream>

#include "app/about1.h"
#include "app/application.h"
#include "app/application_setup.h"
#include "app/start_arguments.h"
#include "app/tform1.h"

int main(int argc, char** argv) {
  // Help, version and refusals need no display, so they come before the application.
  const quintorel::StartArguments start = quintorel::readStartArguments(argc, argv);
  if (start.action != quintorel::StartArguments::Action::Open) {
    return quintorel::answerWithoutWindow(start, std::cout, std::cerr);
  }
  // Qt sees only the program's name: every argument left is a path, never one of its options.
  int qtArgc = 1;
  quintorel::Application application(qtArgc, argv);
  quintorel::setUpApplication(application);
  quintorel::Form1 = new quintorel::TForm1;
  quintorel::AboutBox = new quintorel::TAboutBox(quintorel::Form1);
  quintorel::Form1->show();
  if (!start.paths.empty()) {
    // Once the window shows, as if the paths had been dropped on the composition list.
    QTimer::singleShot(0, quintorel::Form1, [&start] {
      quintorel::Form1->BitmapListBoxDragDrop(quintorel::Form1->BitmapListBox, start.paths);
    });
  }
  application.exec();
  // The about box goes with the main window that owns it.
  delete quintorel::Form1;
  return 0;
}
