/*
 * Checks addresses before they leave the program and builds mail and phone links from plain text.
 * open() passes an address on only if isAllowed() accepts it, to the replacement opener if one is
 * set and otherwise to the desktop.
 */
#include "core/widgets/external_link.h"

#include <QDesktopServices>
#include <QtDebug>

namespace {
// An empty function means no replacement; setOpener({}) goes back to the desktop.
ExternalLink::Opener &opener() {
    static ExternalLink::Opener current;
    return current;
}
} // namespace

namespace ExternalLink {

bool isAllowed(const QUrl &url, Source source) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    if (source == Source::builtMailOrTel)
        return (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) && !url.path().isEmpty();
    return false;
}

bool open(const QString &address, Source source) {
    const QUrl url(address.trimmed());
    if (!isAllowed(url, source)) {
        // The address itself may carry anything; its scheme says enough.
        qWarning().noquote() << "ExternalLink: refused an address with the scheme"
                             << (url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme().left(20));
        return false;
    }
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

QString mailtoFor(const QString &address) {
    const QString plain = address.trimmed();
    const qsizetype at = plain.indexOf(u'@');
    // Exactly one @ with text on both sides; `at <= 0` covers both a missing one (-1) and a
    // leading one (0).
    if (at <= 0 || at == plain.size() - 1 || plain.indexOf(u'@', at + 1) >= 0) return {};
    static const QString structural = QStringLiteral("?&#%,;<>\"\\");
    for (const QChar c : plain) {
        const QChar::Category category = c.category();
        if (structural.contains(c) || c.isSpace() || category == QChar::Other_Control ||
            category == QChar::Other_Format || category == QChar::Other_Surrogate ||
            category == QChar::Other_NotAssigned)
            return {};
    }
    return QStringLiteral("mailto:") + plain;
}

// Spaces are dropped and a plus is accepted only in front: "+20 100" becomes "tel:+20100".
// Anything else, even a hyphen or a non-ASCII digit, gives an empty result.
QString telFor(const QString &phone) {
    const QString plain = phone.trimmed();
    QString number;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c >= u'0' && c <= u'9')
            number.append(c);
        else if (c == u'+' && i == 0)
            number.append(c);
        else if (c != u' ')
            return {};
    }
    if (number.isEmpty() || number == QLatin1String("+")) return {};
    return QStringLiteral("tel:") + number;
}

void setOpener(Opener replacement) {
    opener() = std::move(replacement);
}

} // namespace ExternalLink
