// The main window TForm1: the file browser, the composition list, the preview, the rate
// field and the tool strip, with one handler per event.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/background_work.h"
#include "app/composition_list_box.h"
#include "app/directory_list_box.h"
#include "app/drive_combo_box.h"
#include "app/file_list_box.h"
#include "app/list_box.h"
#include "app/list_box_composition.h"
#include "app/list_box_names.h"
#include "app/panel_text.h"
#include "app/preview_box.h"
#include "app/rate_spin_edit.h"
#include "app/save_dialog.h"
#include "app/status_bar.h"
#include "platform/memory_budget.h"
#include "video/create_video.h"

namespace quintorel {

class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);

  // The components, made by the constructor and owned by the window.
  QGroupBox* GroupBox1;
  DriveComboBox* DriveComboBox1;
  DirectoryListBox* DirectoryListBox1;
  FileListBox* filelistbox1;
  QGroupBox* GroupBox2;
  CompositionListBox* BitmapListBox;
  QGroupBox* GroupBox3;
  PreviewBox* BitmapImage;
  QCheckBox* CheckBox1;
  QFrame* Panel1;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton3;
  StatusBar* StatusBar1;
  SaveDialog SaveAVIDialog;
  QToolButton* SpeedButton4;
  QToolButton* SpeedButton5;
  QFrame* Bevel1;
  QGroupBox* GroupBox4;
  RateSpinEdit* SpinEdit1;
  QLabel* Label1;
  // The composition list's menu, opened by a right-click on an entry.
  QMenu* PopupMenu1;
  QAction* MoveUpItem;
  QAction* MoveDownItem;
  QAction* DeleteItem;
  QAction* SortByNumberItem;
  QAction* ClearItem;

  // The handlers. Each ignores its sender and shows any error in the error box.
  void SpeedButton1Click(QObject* sender);
  void BitmapListBoxClick(QObject* sender);
  void SpeedButton2Click(QObject* sender);
  void SpeedButton3Click(QObject* sender);
  void filelistbox1DblClick(QObject* sender);
  void BitmapListBoxDblClick(QObject* sender);
  void showhint(QObject* sender);
  void FormCreate(QObject* sender);
  void CheckBox1Click(QObject* sender);
  void SpeedButton5Click(QObject* sender);
  void SpeedButton4Click(QObject* sender);
  // The menu of BitmapListBox and its items; Ctrl+Up and Ctrl+Down in the list run the two
  // moves as well.
  void BitmapListBoxContextPopup(QObject* sender, const QPoint& globalPos);
  void MoveUpItemClick(QObject* sender);
  void MoveDownItemClick(QObject* sender);
  void DeleteItemClick(QObject* sender);
  // Sorts the list by the numbers in its names (pan2 before pan10); empties the list.
  void SortByNumberItemClick(QObject* sender);
  void ClearItemClick(QObject* sender);
  // Files and folders dropped on BitmapListBox: each file as Add one adds it, each folder as
  // Add all adds its files.
  void BitmapListBoxDragDrop(QObject* sender, const std::vector<std::filesystem::path>& paths);

  // What every creation starts from; the rate is read from SpinEdit1 at each creation. Tests
  // route the writer's system calls through here.
  CreationSettings& creationSettings() { return creation_; }
  // The composition list that BitmapListBox holds.
  const CompositionList& compositionList() const { return *composition_; }
  // What the list's pictures may hold in memory; pictures past it are held by reference.
  const MemoryBudget& pictureBudget() const { return *pictureBudget_; }
  // How long adding or a creation runs before its progress box shows; tests shorten it.
  void setProgressBoxDelay(std::chrono::milliseconds delay) { progressBoxDelay_ = delay; }

 private:
  void createControls();
  void createPopupMenu();
  void linkBrowser();
  void connectEvents();
  // Runs `add` off the UI thread (see BackgroundWork), handing it the composition list and the
  // frame-count panel as seen from there.
  using Adding =
      std::function<void(CompositionList& list, StatusText& frameCount, BackgroundWork& work)>;
  void addInBackground(const Adding& add);
  // Pictures held whole while the budget lasts.
  [[nodiscard]] LoadOptions pictureLoading() const { return {Loading::Whole, pictureBudget_}; }

  std::unique_ptr<ListBoxComposition> composition_;
  std::unique_ptr<ListBoxNames> fileNames_;
  std::unique_ptr<PanelText> frameCount_;
  CreationSettings creation_;
  std::shared_ptr<MemoryBudget> pictureBudget_;
  std::chrono::milliseconds progressBoxDelay_{500};
};

// The one main window, set at start-up and valid until the program ends.
extern TForm1* Form1;

}  // namespace quintorel
