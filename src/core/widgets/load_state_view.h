#pragma once

#include "core/errors/load_failure.h"

#include <QWidget>

#include <exception>
#include <optional>

class QLabel;
class QPushButton;
class SpinnerRing;

// The state of a view that loads from the server, told to the user the same way on every page:
//
// - loading: a spinning ring while nothing was shown yet; once something was shown it stays and
//   the block stays out of the way;
// - loaded (an honest empty included): the block hides;
// - failed: the cause in Arabic (no connection, the server failed, the answer could not be read)
//   and "إعادة المحاولة"; F5 and Ctrl+R retry too. What was shown before stays, and the block says
//   it is from an earlier load.
//
// The view's own content, its "empty" text and any action built from what was loaded are the
// page's: it shows its content only when hasContent(), its empty text only when isLoaded(). A
// failed block on screen retries by itself once the server can be reached again.
class LoadStateView : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed };

    static inline const QString kRetry = QStringLiteral("إعادة المحاولة");
    static inline const QString kLoading = QStringLiteral("جاري التحميل...");
    static inline const QString kKeptNote = QStringLiteral("ما يظهر من آخر تحميل ناجح.");

    explicit LoadStateView(QWidget *parent = nullptr);

    State state() const { return m_state; }
    bool isLoaded() const { return m_state == State::Loaded; }
    bool isFailed() const { return m_state == State::Failed; }
    // Whether a load has succeeded since the view was built (what it shows is real).
    bool hasContent() const { return m_hasContent; }
    std::optional<LoadFailure> cause() const { return m_cause; }

    void setLoading();
    void setLoaded();
    // Writes the failure to the console; a cancelled request (the page left) changes nothing.
    void setFailed(const std::exception_ptr &failure);
    void setFailed(LoadFailure cause);

    // A view with placeholders of its own (a grid's shimmer) shows no ring while loading.
    void setSpinnerShown(bool shown);

    QLabel *messageLabel() const { return m_message; }
    QPushButton *retryButton() const { return m_retry; }

    // Every failed block shown inside `root` asks for a retry (what F5 and Ctrl+R do).
    static void retryAllIn(QWidget *root);

Q_SIGNALS:
    void retryRequested();
    void stateChanged(LoadStateView::State state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void apply();
    void installShortcuts();
    void retryIfReconnected();

    State m_state = State::Loading;
    bool m_hasContent = false;
    bool m_spinnerShown = true;
    std::optional<LoadFailure> m_cause;
    QWidget *m_failedBox = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_keptNote = nullptr;
    QPushButton *m_retry = nullptr;
    SpinnerRing *m_spinner = nullptr;
};
