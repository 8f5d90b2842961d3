#pragma once

#include "core/updater/update_check.h"
#include "core/widgets/transform_effect.h"

#include <QFrame>

class InstallerDownload;
class QLabel;
class QPushButton;
class QVariantAnimation;
class UpdateProgressBar;

// The update dialog: tells the user a newer version exists, downloads its installer with a
// progress bar and starts it. A forced update shows a warning and no "later" button; the caller
// also shows it as a dialog that an outside click or Escape cannot close; once its download has
// failed (or its installer was not trusted) it offers to try again or to close the program, so
// it never holds the user for good. Closing the dialog during a download stops the download.
class UpdateDialog : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 400;
    static constexpr int kEntranceMs = 400;

    explicit UpdateDialog(UpdateOffer offer, QWidget *parent = nullptr);
    ~UpdateDialog() override;

    InstallerDownload *installerDownload() const { return m_download; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildContent();
    void applyColours();
    void refresh();
    void startEntrance();

    UpdateOffer m_offer;
    InstallerDownload *m_download = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_iconTile = nullptr;
    QWidget *m_warning = nullptr;
    QLabel *m_warningIcon = nullptr;
    QLabel *m_warningText = nullptr;
    QWidget *m_progressArea = nullptr;
    UpdateProgressBar *m_progressBar = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_buttons = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_laterButton = nullptr;
    QPushButton *m_quitButton = nullptr;
    QVariantAnimation *m_entrance = nullptr;
    TransformHandle m_entranceTransform;
    bool m_entered = false;
};
