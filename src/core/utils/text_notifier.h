#pragma once

#include <QObject>
#include <QString>

#include <optional>

// A change-notifying holder of a text that may be absent. Notifies only when the value changes.
class TextNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<QString> &value() const { return m_value; }
    void setValue(const std::optional<QString> &value) {
        if (value == m_value) return;
        m_value = value;
        Q_EMIT changed(m_value);
    }

Q_SIGNALS:
    void changed(const std::optional<QString> &value);

private:
    std::optional<QString> m_value;
};
