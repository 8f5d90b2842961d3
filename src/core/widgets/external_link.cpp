#include "core/widgets/external_link.h"

#include <QDesktopServices>
#include <QtDebug>

namespace {
ExternalLink::Opener &opener()
{
    static ExternalLink::Opener current;
    return current;
}
} // namespace

namespace ExternalLink {

bool isAllowed(const QUrl &url, Source source)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (source == Source::builtMailOrTel)
        return (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) && !url.path().isEmpty();
    return false;
}

bool open(const QString &address, Source source)
{
    const QUrl url(address.trimmed());
    if (!isAllowed(url, source)) {
        // The address itself may carry anything; its scheme says enough.
        qWarning().noquote() << "ExternalLink: refused an address with the scheme"
                             << (url.scheme().isEmpty() ? QStringLiteral("(none)") : url.scheme().left(20));
        return false;
    }
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener replacement) { opener() = std::move(replacement); }

} // namespace ExternalLink
