#pragma once

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class Navigator;
class OverlayHost;

// The root window: the page stack (wrapped in the instructor frame for instructors), the overlay
// host above it, right to left whatever the locale.
class MyApp : public QWidget {
    Q_OBJECT
public:
    // Builds the frame that wraps the page stack for instructors; the frame takes the navigator
    // into its own layout. Without a factory the page stack is shown unframed for every role.
    using FrameFactory = std::function<QWidget *(Navigator *navigator)>;
    static void setInstructorFrameFactory(FrameFactory factory);
    static FrameFactory instructorFrameFactory();

    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    // Opens the first page ("/" unless told otherwise).
    void start(const QString &route = QStringLiteral("/"), const QVariantMap &arguments = {});

    Navigator *navigator() const { return m_navigator; }
    OverlayHost *overlayHost() const { return m_overlay; }
    // The frame around the page stack, or null when unframed.
    QWidget *frame() const { return m_frame; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void wrapForRole(const std::optional<QString> &role);

    QWidget *m_updaterWrapper = nullptr;
    Navigator *m_navigator = nullptr;
    QPointer<QWidget> m_frame;
    OverlayHost *m_overlay = nullptr;
};
