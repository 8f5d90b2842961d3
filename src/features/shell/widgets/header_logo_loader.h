#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

// Finds the picture the header's logo shows: the site's logo ("logo_url" of the site settings),
// else the default logo address, else the logo shipped with the program. Waits for the site
// settings only when none are cached.
class HeaderLogoLoader : public QObject {
    Q_OBJECT
public:
    explicit HeaderLogoLoader(QObject *parent = nullptr);

    // "logo_url" from the site settings to the address that is loaded: "/uploads..." on the
    // server origin, anything else as it is, none (or empty) the default logo.
    static QString logoAddressFor(const std::optional<QString> &logoUrl);
    static QString defaultLogoAddress();
    static void setDefaultLogoAddress(const QString &address); // tests; empty restores the setting

    // Starts looking; a load still under way is forgotten.
    void start();

    // The picture shown; null until one is.
    const QImage &image() const { return m_image; }
    // The address whose picture is shown; empty while none is, or when the bundled logo is shown
    // because neither the site's nor the default address could be loaded.
    QString shownAddress() const { return m_shownAddress; }
    bool isShowingBundled() const { return m_bundled; }

Q_SIGNALS:
    void shown(const QImage &image);

private:
    QCoro::Task<> loadSettings();
    QCoro::Task<> load(QString address);

    QImage m_image;
    QString m_shownAddress;
    bool m_bundled = false;
    quint64 m_generation = 0;
};
