// The main window TForm1.
#include "app/tform1.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QShortcut>
#include <filesystem>
#include <utility>

#include "app/about1.h"
#include "app/form_font.h"
#include "app/glyphs.h"
#include "app/guarded.h"
#include "app/hint_tracker.h"
#include "app/input_hold.h"
#include "app/local_file_url.h"
#include "app/path_text.h"
#include "app/speed_button.h"
#include "app/ui_thread_list.h"
#include "app/window_placement.h"
#include "composition/entry_list.h"
#include "composition/move_entry.h"
#include "composition/name_snapshot.h"
#include "composition/operations.h"
#include "composition/picture_memory_budget.h"
#include "composition/whole_list.h"

namespace quintorel {

// Null until a window is assigned to it; nothing in this file reads or sets it.
TForm1* Form1 = nullptr;

namespace {

// A font of the form's family in black, for the two controls that have fonts of their own.
void setOwnFont(QWidget* control, int pixelHeight) {
  control->setFont(formFont(pixelHeight));
  // Both roles are set because a label draws its text with WindowText and an edit with Text, so
  // the one helper serves both Label1 and SpinEdit1.
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::Text, Qt::black);
  control->setPalette(palette);
}

// The current folder, or the home folder when the current one has been deleted: the library's
// own message for that would be English and name no folder.
std::filesystem::path startFolder() {
  // The error-code overload throws nothing, so a deleted current folder falls back to the home
  // folder instead of an exception.
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) folder = textPath(QDir::homePath());
  return folder;
}

QGroupBox* makeGroupBox(QWidget* parent, const char* caption, const QRect& geometry) {
  // The caption is read as UTF-8, since callers pass the Japanese captions as byte literals.
  auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
  box->setGeometry(geometry);
  return box;
}

}  // namespace

// CustomizeWindowHint makes only the listed hints apply: title, system menu, minimise and close,
// with no maximise button, matching the fixed size set below.
TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("Form1"));
  // Made before createControls, because BitmapImage is handed this budget as soon as it exists.
  pictureBudget_ = std::make_shared<MemoryBudget>(pictureMemoryBudget());
  setWindowTitle(QStringLiteral("Quintorel ver.1.00  by Marovek"));
  setFont(formFont());
  setWindowIcon(mainIcon());
  // Laid out for 505 x 350 pixels and not to be resized or maximised.
  setFixedSize(505, 350);
  // Where described, unless scaling or a small screen would put part of it off the screen.
  moveOntoScreen(*this, {202, 232});

  // The order matters: every later step uses controls made here. linkBrowser needs the browser
  // controls and the save dialog. FormCreate runs last, once everything it could reach is in
  // place.
  createControls();
  createPopupMenu();
  linkBrowser();
  connectEvents();
  FormCreate(this);
}

void TForm1::createControls() {
  GroupBox1 = makeGroupBox(this, "ビットマップファイル選択", {8, 64, 161, 265});
  DriveComboBox1 = new DriveComboBox(GroupBox1);
  DriveComboBox1->setGeometry(8, 16, 145, 22);
  DirectoryListBox1 = new DirectoryListBox(GroupBox1);
  DirectoryListBox1->setGeometry(8, 40, 145, 97);
  filelistbox1 = new FileListBox(GroupBox1);
  filelistbox1->setGeometry(8, 136, 145, 121);

  GroupBox2 = makeGroupBox(this, "構成ファイル一覧", {168, 64, 185, 265});
  BitmapListBox = new CompositionListBox(GroupBox2);
  BitmapListBox->setGeometry(8, 16, 169, 241);

  GroupBox3 = makeGroupBox(this, "ビットマップイメージ", {352, 64, 145, 153});
  BitmapImage = new PreviewBox(GroupBox3);
  BitmapImage->setGeometry(8, 16, 129, 105);
  BitmapImage->setBudget(pictureBudget_);
  CheckBox1 = new QCheckBox(QString::fromUtf8("大きさを合わせる"), GroupBox3);
  CheckBox1->setGeometry(8, 128, 129, 17);

  // The tool strip reaches past the window's top, left and right edges, so only its lower
  // edge shows, as a raised line under the buttons.
  Panel1 = new QFrame(this);
  // The strip spans x from -16 to 529 and y from -8 to 57 in a window 505 wide. Its top, left and
  // right edges fall outside the window, and only its lower edge shows, just below the buttons'
  // bottom at 16 + 41 = 57.
  Panel1->setGeometry(-16, -8, 545, 65);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setLineWidth(1);
  SpeedButton1 = makeSpeedButton(Panel1, {152, 16, 41, 41}, QStringLiteral("add"),
                                 QString::fromUtf8("構成ファイル一覧に\rビットマップファイルを追加|"
                                                   "構成ファイル一覧にビットマップファイルを追加"));
  SpeedButton2 = makeSpeedButton(Panel1, {208, 16, 41, 41}, QStringLiteral("delete"),
                                 QString::fromUtf8("選択されている構成ファイルを削除|"
                                                   "選択されている構成ファイルを削除"));
  SpeedButton3 = makeSpeedButton(Panel1, {264, 16, 41, 41}, QStringLiteral("create"),
                                 QString::fromUtf8("AVIファイル作成|AVIファイル作成"));

  // At y 331 and 19 high, the bar ends at 350, the window's bottom edge.
  StatusBar1 = new StatusBar(this, {150, 50});
  StatusBar1->setGeometry(0, 331, 505, 19);
  // Panel 0 is later handed to frameCount_; panel 1 is rewritten by showhint whenever the hint
  // changes.
  StatusBar1->panel(0)->setText(QString::fromUtf8(kInitialFrameCountText));
  StatusBar1->panel(1)->setText(QString::fromUtf8("ヒント"));

  SpeedButton4 = makeSpeedButton(Panel1, {72, 16, 41, 41}, QStringLiteral("about"),
                                 QString::fromUtf8("バージョン情報|バージョン情報"));
  SpeedButton5 = makeSpeedButton(Panel1, {24, 16, 41, 41}, QStringLiteral("exit"),
                                 QString::fromUtf8("終了|終了"));
  // Pressed while work runs, it is a request to close like the close box.
  SpeedButton5->setProperty(InputHold::kClosesWindow, true);
  // Taller than the strip, so of its lowered box only the two side edges show: a groove.
  Bevel1 = new QFrame(Panel1);
  // From y -8, 81 pixels high, it reaches 73, past both the top and the bottom of the strip's 65
  // pixels. Only its two side edges, 7 pixels apart, are visible.
  Bevel1->setGeometry(129, -8, 7, 81);
  Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Bevel1->setLineWidth(1);

  GroupBox4 = makeGroupBox(this, "ＡＶＩファイルの再生速度", {360, 248, 137, 65});
  Label1 = new QLabel(QString::fromUtf8("フレーム／秒"), GroupBox4);
  setOwnFont(Label1, 13);
  Label1->move(57, 36);
  Label1->adjustSize();
  // Steps from 1 to 120 and starts at 10. value() still returns whatever whole number the text
  // holds.
  SpinEdit1 = new RateSpinEdit(GroupBox4, 1, 120, 10);
  SpinEdit1->setGeometry(8, 23, 49, 26);
  setOwnFont(SpinEdit1, 16);

  // The components answer to the names they have as fields.
  const std::pair<QObject*, const char*> names[] = {{GroupBox1, "GroupBox1"},
                                                    {DriveComboBox1, "DriveComboBox1"},
                                                    {DirectoryListBox1, "DirectoryListBox1"},
                                                    {filelistbox1, "filelistbox1"},
                                                    {GroupBox2, "GroupBox2"},
                                                    {BitmapListBox, "BitmapListBox"},
                                                    {GroupBox3, "GroupBox3"},
                                                    {BitmapImage, "BitmapImage"},
                                                    {CheckBox1, "CheckBox1"},
                                                    {Panel1, "Panel1"},
                                                    {SpeedButton1, "SpeedButton1"},
                                                    {SpeedButton2, "SpeedButton2"},
                                                    {SpeedButton3, "SpeedButton3"},
                                                    {StatusBar1, "StatusBar1"},
                                                    {SpeedButton4, "SpeedButton4"},
                                                    {SpeedButton5, "SpeedButton5"},
                                                    {Bevel1, "Bevel1"},
                                                    {GroupBox4, "GroupBox4"},
                                                    {SpinEdit1, "SpinEdit1"},
                                                    {Label1, "Label1"}};
  // Done after every component exists, so the table can hold the pointers themselves.
  for (const auto& [component, name] : names) component->setObjectName(QString::fromLatin1(name));

  // The handlers work through these three wrappers rather than through the widgets. They must
  // exist before any connected event fires.
  composition_ = std::make_unique<ListBoxComposition>(*BitmapListBox);
  fileNames_ = std::make_unique<ListBoxNames>(*filelistbox1);
  frameCount_ = std::make_unique<PanelText>(StatusBar1->panel(0));

  // Only the controls that take input are chained; focus starts on the drive selector.
  setTabOrder(DriveComboBox1, DirectoryListBox1);
  setTabOrder(DirectoryListBox1, filelistbox1);
  setTabOrder(filelistbox1, BitmapListBox);
  setTabOrder(BitmapListBox, CheckBox1);
  setTabOrder(CheckBox1, SpinEdit1);
  DriveComboBox1->setFocus();
}

void TForm1::createPopupMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  MoveUpItem = PopupMenu1->addAction(QString::fromUtf8("上へ移動"));
  MoveDownItem = PopupMenu1->addAction(QString::fromUtf8("下へ移動"));
  DeleteItem = PopupMenu1->addAction(QString::fromUtf8("削除"));
  PopupMenu1->addSeparator();
  SortByNumberItem = PopupMenu1->addAction(QString::fromUtf8("番号順に並べ替え"));
  ClearItem = PopupMenu1->addAction(QString::fromUtf8("すべて削除"));
  // Each action passes itself as sender to the same handlers the composition list's keys call.
  connect(MoveUpItem, &QAction::triggered, this, [this] { MoveUpItemClick(MoveUpItem); });
  connect(MoveDownItem, &QAction::triggered, this, [this] { MoveDownItemClick(MoveDownItem); });
  connect(DeleteItem, &QAction::triggered, this, [this] { DeleteItemClick(DeleteItem); });
  connect(SortByNumberItem, &QAction::triggered, this,
          [this] { SortByNumberItemClick(SortByNumberItem); });
  connect(ClearItem, &QAction::triggered, this, [this] { ClearItemClick(ClearItem); });
}

void TForm1::linkBrowser() {
  // The file list is attached before the first setDirectory call below, so the start folder is
  // read with the list already linked.
  DirectoryListBox1->setFileList(filelistbox1);
  connect(DirectoryListBox1, &DirectoryListBox::directoryChanged, this,
          [this] { DriveComboBox1->showDirectory(DirectoryListBox1->directory()); });
  connect(DriveComboBox1, &DriveComboBox::driveChosen, this, [this](const QString& directory) {
    guarded([&] { DirectoryListBox1->setDirectory(textPath(directory)); });
    // After a volume that can't be read the selector goes back to the one still shown.
    if (!DirectoryListBox1->directory().empty()) {
      DriveComboBox1->showDirectory(DirectoryListBox1->directory());
    }
  });
  // startFolder falls back to the home folder when the current folder has been deleted.
  guarded([this] { DirectoryListBox1->setDirectory(startFolder()); });
  // F5 anywhere in the browser reads the folder again, as file managers do.
  auto* reread = new QShortcut(QKeySequence(Qt::Key_F5), GroupBox1, nullptr, nullptr,
                               Qt::WidgetWithChildrenShortcut);
  connect(reread, &QShortcut::activated, this, [this] {
    // Setting the folder the list already shows makes it read that folder again.
    guarded([this] { DirectoryListBox1->setDirectory(DirectoryListBox1->directory()); });
  });
  // The lambda is asked at each execute, so a dialog without a confirmed name starts in the folder
  // the browser shows at that moment, reduced by nearestNamedFolder.
  SaveAVIDialog.setStartDirectory(
      [this] { return nearestNamedFolder(DirectoryListBox1->directory()); });
}

void TForm1::connectEvents() {
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(SpeedButton1); });
  // A click and a selection moved by a key both refresh the preview through the same handler.
  connect(BitmapListBox, &ListBox::click, this, [this] { BitmapListBoxClick(BitmapListBox); });
  connect(BitmapListBox, &ListBox::selectionMovedByKey, this,
          [this] { BitmapListBoxClick(BitmapListBox); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(SpeedButton2); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
  connect(filelistbox1, &ListBox::dblClick, this, [this] { filelistbox1DblClick(filelistbox1); });
  connect(BitmapListBox, &ListBox::dblClick, this,
          [this] { BitmapListBoxDblClick(BitmapListBox); });
  // Only the sign of the offset is used: -1 and -3 both move the selection up by one.
  connect(BitmapListBox, &CompositionListBox::moveKey, this, [this](int offset) {
    if (offset < 0) {
      MoveUpItemClick(BitmapListBox);
    } else {
      MoveDownItemClick(BitmapListBox);
    }
  });
  connect(BitmapListBox, &CompositionListBox::deleteKey, this,
          [this] { DeleteItemClick(BitmapListBox); });
  connect(BitmapListBox, &CompositionListBox::contextPopup, this,
          [this](const QPoint& at) { BitmapListBoxContextPopup(BitmapListBox, at); });
  connect(BitmapListBox, &CompositionListBox::pathsDropped, this,
          [this](const std::vector<std::filesystem::path>& paths) {
            BitmapListBoxDragDrop(BitmapListBox, paths);
          });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(CheckBox1); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
}

// The adding sees the composition list and the frame count only through UiThreadList and
// UiThreadText, built on the same work, never through composition_ or frameCount_ themselves. The
// lambdas capture by reference, since run returns before this call does.
void TForm1::addInBackground(const Adding& add) {
  guarded([&] {
    BackgroundWork work(this, progressBoxDelay_);
    work.run([&] {
      UiThreadList list(*composition_, work);
      UiThreadText frameCount(*frameCount_, work);
      add(list, frameCount, work);
    });
  });
}

void TForm1::SpeedButton1Click(QObject*) {
  // The snapshot is taken when the button is clicked and copied into the lambda, so the adding
  // works from the file list as it stood at that moment.
  addInBackground([this, files = NameSnapshot(*fileNames_)](
                      CompositionList& list, StatusText& frameCount, BackgroundWork& work) {
    addAll(files, list, frameCount, pictureLoading(), &work);
  });
}

void TForm1::BitmapListBoxClick(QObject*) {
  guarded([this] { showCurrent(*composition_, *BitmapImage, *frameCount_); });
}

void TForm1::SpeedButton2Click(QObject*) {
  guarded([this] { removeSelected(*composition_, *frameCount_); });
}

// A cancelled dialog returns before anything is read or changed. The rate is read after the dialog
// closes and is not brought into range, so a number typed just before the click is used as typed.
// creation_ is copied, so the per-clip choices never change it.
void TForm1::SpeedButton3Click(QObject*) {
  guarded([this] {
    if (!SaveAVIDialog.execute(this)) return;
    CreationSettings settings = creation_;
    settings.rate = SpinEdit1->value();
    settings.rle = SaveAVIDialog.clipOptions().rle;
    settings.dither = SaveAVIDialog.clipOptions().dither;
    settings.transparent = SaveAVIDialog.clipOptions().transparent;
    const std::filesystem::path target = textPath(SaveAVIDialog.fileName());
    // The composition is copied before the work starts, so creation reads a fixed list of entries.
    const EntryList entries = EntryList::copyOf(*composition_);
    BackgroundWork work(this, progressBoxDelay_);
    settings.progress = &work;
    try {
      // Only Cancelled is caught here; any other exception leaves the try and is left to guarded.
      work.run([&] { createVideo(entries, target, settings); });
    } catch (const Cancelled&) {
      // The user stopped it; the target is as it was.
    }
  });
}

void TForm1::filelistbox1DblClick(QObject*) {
  // currentOf takes only the file list's current entry, which addOne then adds.
  addInBackground([this, files = NameSnapshot::currentOf(*fileNames_)](
                      CompositionList& list, StatusText& frameCount, BackgroundWork& work) {
    addOne(files, list, frameCount, pictureLoading(), &work);
  });
}

void TForm1::BitmapListBoxDragDrop(QObject*, const std::vector<std::filesystem::path>& paths) {
  // paths is captured by reference; it outlives the adding, because addInBackground returns only
  // after work.run does.
  addInBackground(
      [this, &paths](CompositionList& list, StatusText& frameCount, BackgroundWork& work) {
        addPaths(paths, list, frameCount, pictureLoading(), &work);
      });
}

void TForm1::BitmapListBoxDblClick(QObject*) {
  // Double-clicking an entry removes the selection, just as the delete button does.
  guarded([this] { removeSelected(*composition_, *frameCount_); });
}

void TForm1::showhint(QObject*) {
  guarded([this] { StatusBar1->panel(1)->setText(HintTracker::instance().hint()); });
}

void TForm1::FormCreate(QObject*) {
  guarded([this] {
    // The QPointer lets the handler call showhint only while this form still exists; qApp is
    // passed as the sender.
    HintTracker::instance().setHandler([form = QPointer<TForm1>(this)] {
      if (form) form->showhint(qApp);
    });
  });
}

void TForm1::CheckBox1Click(QObject*) {
  // Passes the box's new state on each toggle, checked or not.
  guarded([this] { fitToBox(CheckBox1->isChecked(), *BitmapImage); });
}

void TForm1::SpeedButton5Click(QObject*) {
  // The same close() as the close box, so the same close handling applies.
  guarded([this] { close(); });
}

void TForm1::SpeedButton4Click(QObject*) {
  guarded([] {
    // The box is shown without being modal; raising and activating it brings an already open box
    // to the front on a second click.
    AboutBox->show();
    AboutBox->raise();
    AboutBox->activateWindow();
  });
}

void TForm1::BitmapListBoxContextPopup(QObject*, const QPoint& globalPos) {
  guarded([&] {
    // The two move items are enabled or disabled to match the current selection before each popup;
    // delete, sort and clear are never disabled here.
    MoveUpItem->setEnabled(canMoveSelected(*composition_, -1));
    MoveDownItem->setEnabled(canMoveSelected(*composition_, 1));
    PopupMenu1->popup(globalPos);
  });
}

void TForm1::MoveUpItemClick(QObject*) {
  // An offset of -1 moves the selection one place toward the top; MoveDownItemClick uses 1.
  guarded([this] { moveSelected(*composition_, -1, *frameCount_); });
}

void TForm1::MoveDownItemClick(QObject*) {
  guarded([this] { moveSelected(*composition_, 1, *frameCount_); });
}

void TForm1::DeleteItemClick(QObject*) {
  guarded([this] { removeSelected(*composition_, *frameCount_); });
}

void TForm1::SortByNumberItemClick(QObject*) {
  // sortEntriesByNumber reorders the whole list and updates the frame count through the same
  // wrapper.
  guarded([this] { sortEntriesByNumber(*composition_, *frameCount_); });
}

void TForm1::ClearItemClick(QObject*) {
  guarded([this] { removeAll(*composition_, *frameCount_); });
}

}  // namespace quintorel
