#pragma once

#include "core/theme/app_style.h"

#include <QWidget>

class QPushButton;
class QVBoxLayout;

// The card of a header pop-up menu: a rounded surface holding rows. A row finishes the menu's
// overlay layer with its key when chosen.
class MenuCard : public QWidget {
    Q_OBJECT
public:
    explicit MenuCard(int width, QWidget *parent = nullptr);

    QVBoxLayout *column() const;
    // Adds a row: an icon and a text (in the main text colour, or Tone::Error for a row that
    // undoes something); its object name is "MenuItem_" + key.
    QPushButton *addItem(const QString &key, const QString &text, const QString &icon,
                         const QColor &iconColour, AppStyle::Tone textTone = AppStyle::Tone::Main);

protected:
    void paintEvent(QPaintEvent *event) override;
};
