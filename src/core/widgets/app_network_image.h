#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>

// A network picture that understands server paths. An address that begins with "http" is used
// as it is; anything else is a path on the server, put after the server origin with a "/" between.
// While loading it shows a placeholder with a moving sheen; when the picture cannot be had, a faint
// box with a crossed-out picture icon. Clipped to a rounded rectangle or drawn as a circle.
class AppNetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit { Cover, Contain, Fill };
    enum class Shape { Rectangle, Circle };
    enum class State { Empty, Loading, Loaded, Failed };

    explicit AppNetworkImage(const QString &address = QString(), QWidget *parent = nullptr);
    ~AppNetworkImage() override;

    // The picture address rule: the address that is actually loaded ("" stays "").
    static QString resolveAddress(const QString &address);

    void setAddress(const QString &address);
    QString address() const { return m_address; }
    QString resolvedAddress() const { return m_resolved; }

    // Fixed sizes; unset means "fill the available space".
    void setImageWidth(std::optional<int> width);
    void setImageHeight(std::optional<int> height);
    void setFit(Fit fit);
    void setCornerRadius(qreal radius);
    void setShape(Shape shape);

    State state() const { return m_state; }
    // The size of the failure icon for the current width (16 below 40 wide, else 24).
    int failureIconSize() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void stateChanged(AppNetworkImage::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reload();
    void lookUp();
    int shownSide() const;
    void setState(State state);
    void shown(const QImage &image);
    QPainterPath clipPath() const;

    QString m_address;
    QString m_resolved;
    std::optional<int> m_width;
    std::optional<int> m_height;
    Fit m_fit = Fit::Cover;
    Shape m_shape = Shape::Rectangle;
    qreal m_radius = 0;
    State m_state = State::Empty;
    QImage m_image;
    QPixmap m_scaled; // m_image fitted to the current size
    int m_side = 0;   // the longer side, in device pixels, the loaded copy was decoded for
};
