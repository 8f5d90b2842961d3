#pragma once

#include <QAbstractItemView>
#include <QHash>

#include <functional>
#include <memory>

class QVariantAnimation;

// How the cards of a CardGridView look. The view lays the cards out and tracks hover and focus;
// the painter draws one card (or its loading stand-in) into the rectangle it is given.
class CardPainter {
public:
    struct State {
        qreal scale = 1.0; // grows the card about its centre while the pointer is over it
        bool hovered = false;
        bool focused = false;
        Qt::LayoutDirection direction = Qt::RightToLeft;
    };

    virtual ~CardPainter() = default;
    virtual void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
                           const State &state) const = 0;
    virtual void paintPlaceholder(QPainter &painter, const QRect &rect,
                                  Qt::LayoutDirection direction) const = 0;
    // The rounding of the card's corners, which the view's focus ring follows.
    virtual qreal cornerRadius() const { return 16; }
};

// A grid of equal cards drawn by one widget however many there are: `columns` cards of the given
// width-to-height ratio, `spacing` apart, right to left. It never scrolls by itself: it is as tall
// as its rows (heightForWidth) and lives in the page's scroll, and it paints only the rows in
// view. A card grows to 1.03 under the pointer; a click, Enter or Space opens it (cardActivated).
// Screen readers see the cards as list items (CardGridAccessible) named by the model's
// Qt::AccessibleTextRole (else its display text) and described by Qt::AccessibleDescriptionRole;
// the arrow keys move from card to card.
class CardGridView : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr qreal kHoverScale = 1.03;
    static constexpr int kHoverMs = 200;
    // Room kept round the cards, inside the view, for the focus ring drawn outside a card.
    static constexpr int kEdgeRoom = 3;

    explicit CardGridView(std::shared_ptr<const CardPainter> painter, QWidget *parent = nullptr);

    void setGrid(int columns, qreal aspectRatio, int spacing);
    // Works the columns out from the view's own width (the width the page gives it) from now on.
    void setColumnRule(std::function<int(int width)> rule);
    int columnsFor(int width) const;
    int columns() const { return m_columns; }
    qreal aspectRatio() const { return m_aspect; }
    int spacing() const { return m_spacing; }

    // While above 0 the view shows that many loading placeholders in place of the model's cards.
    void setPlaceholderCount(int count);
    int placeholderCount() const { return m_placeholders; }

    // The card of a row in the view's coordinates.
    QRect cardRect(int row) const;
    // The rows whose cards the page's scroll shows now (first, last), or (-1, -1).
    std::pair<int, int> visibleRows() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

    // The cards a user can reach: none while the placeholders show.
    int cardCount() const { return m_placeholders > 0 ? 0 : itemCount(); }
    // What a click on the card of `row` does (also the card's accessible press action).
    void activateCard(int row);
    // Makes `row` the current card and gives the view the keyboard focus.
    void focusCard(int row);

    qreal hoverScale(int row) const { return m_scales.value(row, 1.0); }
    int hoveredRow() const { return m_hovered; }

    // Repaints the card of `row` (a picture it shows has arrived).
    void updateCard(int row);

Q_SIGNALS:
    void cardActivated(const QModelIndex &index);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return 0; }
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void reset() override;

private:
    QColor backgroundBeneath() const;
    QSizeF cardSize(int width) const;
    int innerWidth() const; // the width the cards share
    int rowCountOf(int items) const { return m_columns > 0 ? (items + m_columns - 1) / m_columns : 0; }
    std::pair<int, int> linesIn(int top, int bottom) const;
    int itemCount() const; // the model's cards
    int slotCount() const; // what is laid out: placeholders or cards
    void setHovered(int row);
    void animateScale(int row, qreal to);
    void updateGeometryHint();
    void followShimmer();
    QRect paintedRect(int row) const; // the card grown by its hover scale, for repaints
    void announceCurrent();
    void cardsReplaced();

    std::shared_ptr<const CardPainter> m_painter;
    std::function<int(int)> m_columnRule;
    int m_columns = 3;
    qreal m_aspect = 1.3;
    int m_spacing = 20;
    int m_placeholders = 0;
    int m_hovered = -1;
    QHash<int, qreal> m_scales;
    QHash<int, QVariantAnimation *> m_animations;
};
